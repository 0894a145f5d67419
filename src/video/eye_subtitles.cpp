/*
 * Paints a subtitle line into a transparent image, uploads it as a texture and blends it over the
 * picture with one quad. setText only marks the text as changed; layout and upload wait for the
 * next draw, which knows the eye's size. initialize has to link the program before draw binds it.
 */
#include "eye_subtitles.h"

#include "quad_vertex_shader.h"

#include <QFont>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kFragmentShader = R"(#version 330 core
uniform sampler2D tex;
in vec2 vUv;
out vec4 frag;
void main()
{
    frag = texture(tex, vUv);
}
)";

// Lines beyond this many characters say nothing more on screen and only cost layout time.
constexpr int kMaxCharacters = 2000;

} // namespace

void EyeSubtitles::initialize()
{
    // Dropping old shaders first lets initialize run again without attaching a second pair.
    m_program.removeAllShaders();
    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, kQuadVertexShader);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    m_program.link();
}

void EyeSubtitles::release()
{
    if (m_texture)
        m_gl->glDeleteTextures(1, &m_texture);
    m_texture = 0;
    // An invalid size never equals that of a non-empty eye, so the next draw with text uploads
    // again.
    m_laidOutFor = QSize();
    m_program.removeAllShaders();
}

void EyeSubtitles::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_dirty = true;
}

QImage EyeSubtitles::layOut(const QString &text, QSize eye)
{
    if (text.isEmpty() || eye.width() < 8 || eye.height() < 8)
        return QImage();
    const QString line = text.left(kMaxCharacters);
    // About the size the engine gives its own subtitles: 1/18 of the picture's height.
    int pixelSize = std::max(8, eye.height() / 18);
    // An eye 1080 pixels high starts with 60-pixel text and a 5-pixel outline; the outline keeps
    // its width when the text shrinks.
    const int outline = std::max(1, pixelSize / 12);
    const QRect room(0, 0, std::max(1, eye.width() * 9 / 10), std::max(1, eye.height() * 2 / 5));
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    QFont font;
    font.setBold(true);
    QRect needed;
    for (;;) {
        font.setPixelSize(pixelSize);
        needed = QFontMetrics(font).boundingRect(room, flags, line);
        // Each round takes off about a fifth, such as 60, 48, 38, 30. At 8 pixels the loop ends
        // even if the text is still too big, and the image size below cuts off the rest.
        if ((needed.height() <= room.height() && needed.width() <= room.width()) || pixelSize <= 8)
            break;
        pixelSize = std::max(8, pixelSize * 4 / 5);
    }
    // The margin of outline + 1 on each side holds the shifted outline copies and leaves a clear
    // border for linear filtering.
    const QSize size(std::min(needed.width(), room.width()) + 2 * outline + 2,
                     std::min(needed.height(), room.height()) + 2 * outline + 2);
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    const QRect box(outline + 1, outline + 1, size.width() - 2 * outline - 2,
                    size.height() - 2 * outline - 2);
    painter.setPen(QColor(0, 0, 0, 230));
    // Stepping by the outline width gives three values per axis, such as -5, 0 and 5. Without the
    // centre that makes eight dark copies around the white text.
    for (int dx = -outline; dx <= outline; dx += outline)
        for (int dy = -outline; dy <= outline; dy += outline)
            if (dx || dy)
                painter.drawText(box.translated(dx, dy), flags, line);
    painter.setPen(Qt::white);
    painter.drawText(box, flags, line);
    painter.end();
    return image;
}

void EyeSubtitles::upload(QSize eye)
{
    // Cleared even when the layout comes out empty, so an eye too small for text is not laid out
    // again on each pass.
    m_dirty = false;
    m_laidOutFor = eye;
    // Rows from the bottom up, as the quad samples them.
    const QImage image = layOut(m_text, eye).mirrored();
    // A null image makes this size empty, which stops draw from showing an older texture that
    // still exists.
    m_imageSize = image.size();
    if (image.isNull())
        return;
    if (!m_texture)
        m_gl->glGenTextures(1, &m_texture);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length counts pixels of 4 bytes, so any padding at the end of a row is skipped.
    m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine() / 4);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, image.constBits());
    // This setting belongs to the context and would skew later uploads if left in place.
    m_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void EyeSubtitles::draw(QRect eye, unsigned vertexArray, double offset)
{
    if (m_text.isEmpty() || eye.isEmpty())
        return;
    if (m_dirty || eye.size() != m_laidOutFor)
        upload(eye.size());
    if (m_imageSize.isEmpty() || !m_texture)
        return;
    // Centred, a twentieth of the eye's height above its bottom edge.
    const int x = eye.x() + (eye.width() - m_imageSize.width()) / 2 + int(std::lround(offset));
    const int y = eye.y() + eye.height() / 20;
    // The quad fills the viewport, so a viewport of the image's size maps one texel to one pixel.
    // The caller's viewport is not restored.
    m_gl->glViewport(x, y, m_imageSize.width(), m_imageSize.height());
    m_gl->glEnable(GL_BLEND);
    // The image's colours are already multiplied by alpha; a source factor of GL_SRC_ALPHA would
    // multiply them twice and darken the glyph edges.
    m_gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program.bind();
    m_program.setUniformValue("tex", 0);
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    m_gl->glBindVertexArray(vertexArray);
    m_gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl->glBindVertexArray(0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
    m_gl->glDisable(GL_BLEND);
}
