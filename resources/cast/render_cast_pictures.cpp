// Renders the cast dialog's hand-written SVG pictures into the bitmaps the dialog loads, at the
// size each SVG declares (the dialog shows them at their natural size), and optionally a preview
// of them on the dialog's dark panel colour for checking legibility by eye.
//
//   render_cast_pictures picture IN.svg OUT.png|OUT.webp
//   render_cast_pictures preview OUT.png IN.svg...

#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

static QImage renderSvg(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

static bool savePicture(const QImage &image, const QString &path)
{
    // Quality 100 makes the WebP writer lossless, so the edges stay as sharp as the PNGs'.
    const bool webp = QFileInfo(path).suffix().compare("webp", Qt::CaseInsensitive) == 0;
    return image.save(path, webp ? "WEBP" : "PNG", webp ? 100 : -1);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "picture") {
        const QImage image = renderSvg(args[2]);
        if (image.isNull() || !savePicture(image, args[3])) {
            std::fprintf(stderr, "cannot render %s into %s\n", qPrintable(args[2]),
                         qPrintable(args[3]));
            return 1;
        }
        return 0;
    }
    if (args.size() >= 4 && args[1] == "preview") {
        QList<QImage> images;
        int width = 16;
        int height = 16;
        for (const QString &input : args.mid(3)) {
            images.append(renderSvg(input));
            width += images.last().width() + 16;
            height = qMax(height, images.last().height() + 32);
        }
        QImage sheet(width, height, QImage::Format_RGB32);
        sheet.fill(QColor(0x00, 0x10, 0x1E));
        QPainter painter(&sheet);
        int x = 16;
        for (const QImage &image : images) {
            painter.drawImage(x, 16, image);
            x += image.width() + 16;
        }
        painter.end();
        return sheet.save(args[2], "PNG") ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: render_cast_pictures picture IN.svg OUT | preview OUT.png IN.svg...\n");
    return 2;
}
