// Renders the hand-written SVG pictures into the PNG files the player loads as bitmaps, and
// optionally a contact sheet of every picture at the sizes the control window uses, on its
// dark panel colour, for checking legibility by eye.
//
//   render_icons png   IN.svg OUT.png SIZE      (SIZE is a side, or WIDTHxHEIGHT)
//   render_icons sheet OUT.png IN.svg...

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

// A picture that is not square keeps its proportions, centred in the image.
static QImage renderSvg(const QString &path, QSize size)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || size.isEmpty())
        return QImage();
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

static QImage renderSvg(const QString &path, int side)
{
    return renderSvg(path, QSize(side, side));
}

static QSize sizeFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() == 1)
        return QSize(parts[0].toInt(), parts[0].toInt());
    if (parts.size() == 2)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return QSize();
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "png") {
        const QImage image = renderSvg(args[2], sizeFromText(args[4]));
        if (image.isNull() || !image.save(args[3], "PNG")) {
            std::fprintf(stderr, "cannot render %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    if (args.size() >= 4 && args[1] == "sheet") {
        const QList<int> sizes{14, 17, 20, 25, 35, 64};
        const int cell = 72;
        const QStringList inputs = args.mid(3);
        QImage sheet(cell * sizes.size(), cell * inputs.size(), QImage::Format_RGB32);
        sheet.fill(QColor(0x00, 0x10, 0x1E));
        QPainter painter(&sheet);
        for (int row = 0; row < inputs.size(); ++row)
            for (int col = 0; col < sizes.size(); ++col) {
                const QImage icon = renderSvg(inputs[row], sizes[col]);
                painter.drawImage(col * cell + (cell - sizes[col]) / 2,
                                  row * cell + (cell - sizes[col]) / 2, icon);
            }
        painter.end();
        return sheet.save(args[2], "PNG") ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: render_icons png IN.svg OUT.png SIZE|WxH | sheet OUT.png IN.svg...\n");
    return 2;
}
