#include "eye_subtitles.h"

#include "image_texture.h"
#include "quad_shaders.h"

#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

void EyeSubtitles::initialize()
{
    // Linked when subtitles are first drawn into an eye (the 3D modes).
    m_program.setSources(kQuadVertexShader, kTextureFragmentShader);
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
    // One texel to one pixel: nearest keeps the glyphs as sharp as libass drew them.
    uploadImageTexture(m_gl, m_texture, rows);
    m_lastRenderNs = timer.nsecsElapsed();
}

void EyeSubtitles::draw(QRect eye, unsigned vertexArray, double offset)
{
    if (!m_visible || eye.isEmpty())
        return;
    // The covered strip starts at the window's bottom edge, the eye above its black bar.
    m_ass.setPlainClearance(m_clearance - eye.y());
    update(eye.size());
    if (m_imageSize.isEmpty() || !m_texture)
        return;
    noteShown(eye, int(std::lround(offset)));
    QOpenGLShaderProgram *program = m_program.program();
    if (!program)
        return;
    // libass places from the eye's top-left corner; OpenGL counts rows from the bottom.
    const int x = eye.x() + m_imageAt.x() + int(std::lround(offset));
    const int y = eye.y() + eye.height() - m_imageAt.y() - m_imageSize.height();
    m_gl->glViewport(x, y, m_imageSize.width(), m_imageSize.height());
    // Nothing outside the eye: a line moved by its depth must not reach the black bars.
    m_gl->glEnable(GL_SCISSOR_TEST);
    m_gl->glScissor(eye.x(), eye.y(), eye.width(), eye.height());
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program->bind();
    program->setUniformValue("tex", 0);
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_texture);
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
        noteShown(eye, 0);
}

void EyeSubtitles::noteShown(QRect eye, int offset)
{
    // libass counts rows from the eye's top, the window's pixels from its bottom.
    for (const QRect &area : m_areas)
        m_shownAreas.append(QRect(eye.x() + area.x() + offset,
                                  eye.y() + eye.height() - area.y() - area.height(), area.width(),
                                  area.height()));
}
