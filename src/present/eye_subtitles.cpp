#include "eye_subtitles.h"

#include "image_texture.h"
#include "quad_shaders.h"

#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QVector2D>

#include <cmath>

namespace {

// The subtitle quad on one eye's lines of the screen only. gl_FragCoord's integer part is the
// window pixel (from the bottom-left); the screen's row grows downwards from screenPixel's.
const char *const kLinesFragmentShader = R"(#version 330 core
uniform sampler2D tex;
uniform vec2 screenPixel;
uniform int lines;
uniform int parity;
in vec2 vUv;
out vec4 frag;
void main()
{
    int row = int(screenPixel.y) - int(gl_FragCoord.y);
    int column = int(screenPixel.x) + int(gl_FragCoord.x);
    int line = lines == 0 ? row : lines == 1 ? column : row + column;
    if ((line & 1) != parity)
        discard;
    frag = texture(tex, vUv);
}
)";

int linesNumber(Interleave interleave)
{
    switch (interleave) {
    case Interleave::Rows:
        return 0;
    case Interleave::Columns:
        return 1;
    case Interleave::Checkerboard:
        break;
    }
    return 2;
}

} // namespace

void EyeSubtitles::initialize()
{
    // Linked when subtitles are first drawn into an eye (the 3D modes).
    m_program.setSources(kQuadVertexShader, kTextureFragmentShader);
    m_linesProgram.setSources(kQuadVertexShader, kLinesFragmentShader);
}

void EyeSubtitles::release()
{
    if (m_texture)
        m_gl->glDeleteTextures(1, &m_texture);
    m_texture = 0;
    m_madeFor = QSize();
    m_imageSize = QSize();
    m_areas.clear();
    m_shownAreas.clear();
    m_program.release();
    m_linesProgram.release();
}

void EyeSubtitles::update(QSize eye)
{
    if (eye == m_madeFor && m_timeMs == m_madeAt && !m_ass.hasNews())
        return;
    m_madeFor = eye;
    m_madeAt = m_timeMs;
    QElapsedTimer timer;
    timer.start();
    bool changed = false;
    const AssSubtitles::Picture picture = m_ass.render(eye, m_timeMs, &changed);
    if (!changed)
        return;
    ++m_renders;
    m_imageSize = picture.image.size();
    m_imageAt = picture.at;
    m_areas = picture.areas;
    if (picture.image.isNull()) {
        m_lastRenderNs = timer.nsecsElapsed();
        return;
    }
    // Rows from the bottom up, as the quad samples them.
    const QImage rows = picture.image.mirrored();
    if (!m_texture)
        m_gl->glGenTextures(1, &m_texture);
    uploadImageTexture(m_gl, m_texture, rows);
    m_lastRenderNs = timer.nsecsElapsed();
}

void EyeSubtitles::draw(QRect eye, unsigned vertexArray, double offset)
{
    EyeDrawing drawing;
    drawing.eye = eye;
    drawing.offset = offset;
    draw(drawing, vertexArray);
}

void EyeSubtitles::draw(const EyeDrawing &drawing, unsigned vertexArray)
{
    const QRect eye = drawing.eye;
    if (!m_visible || eye.isEmpty())
        return;
    const QSize seen = drawing.seenSize.isEmpty() ? eye.size() : drawing.seenSize;
    // Window pixels per pixel of the eye as seen.
    const double sx = double(eye.width()) / seen.width();
    const double sy = double(eye.height()) / seen.height();
    // The covered strip starts at the window's bottom edge, the eye above its black bar.
    m_ass.setPlainClearance(int(std::lround((m_clearance - eye.y()) / sy)));
    update(seen);
    if (m_imageSize.isEmpty() || !m_texture)
        return;
    noteShown(eye, sx, sy, drawing.offset);
    QOpenGLShaderProgram *program = drawing.lines ? m_linesProgram.program() : m_program.program();
    if (!program)
        return;
    // libass places from the eye's top-left corner; OpenGL counts rows from the bottom.
    const double left = (m_imageAt.x() + drawing.offset) * sx;
    const double top = m_imageAt.y() * sy;
    const int x = eye.x() + int(std::lround(left));
    const int width = int(std::lround(left + m_imageSize.width() * sx)) - int(std::lround(left));
    const int height = int(std::lround(top + m_imageSize.height() * sy)) - int(std::lround(top));
    const int y = eye.y() + eye.height() - int(std::lround(top)) - height;
    m_gl->glViewport(x, y, width, height);
    // Nothing outside the eye: a line moved by its depth must not reach the black bars.
    m_gl->glEnable(GL_SCISSOR_TEST);
    m_gl->glScissor(eye.x(), eye.y(), eye.width(), eye.height());
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program->bind();
    program->setUniformValue("tex", 0);
    if (drawing.lines) {
        program->setUniformValue("screenPixel", QVector2D(drawing.lines->screenPixel));
        program->setUniformValue("lines", linesNumber(drawing.lines->interleave));
        program->setUniformValue("parity", drawing.lines->parity & 1);
    }
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    // Drawn one texel to one pixel, nearest keeps the glyphs as sharp as libass drew them;
    // squeezed, each pixel takes the mean of the texels it covers.
    const bool squeezed = seen != eye.size();
    const GLint filter = squeezed ? GL_LINEAR : GL_NEAREST;
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    m_gl->glBindVertexArray(vertexArray);
    m_gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl->glBindVertexArray(0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    program->release();
    m_gl->glDisable(GL_BLEND);
    m_gl->glDisable(GL_SCISSOR_TEST);
}

void EyeSubtitles::measure(QRect eye)
{
    if (!m_visible || eye.isEmpty())
        return;
    m_ass.setPlainClearance(m_clearance - eye.y());
    update(eye.size());
    if (!m_imageSize.isEmpty())
        noteShown(eye, 1.0, 1.0, 0.0);
}

void EyeSubtitles::noteShown(QRect eye, double sx, double sy, double offset)
{
    // libass counts rows from the eye's top, as seen, the window's pixels from its bottom.
    for (const QRect &area : m_areas) {
        const int left = int(std::floor((area.x() + offset) * sx));
        const int right = int(std::ceil((area.x() + area.width() + offset) * sx));
        const int top = int(std::floor(area.y() * sy));
        const int bottom = int(std::ceil((area.y() + area.height()) * sy));
        m_shownAreas.append(
            QRect(eye.x() + left, eye.y() + eye.height() - bottom, right - left, bottom - top));
    }
}
