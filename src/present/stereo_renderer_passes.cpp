// The presenting passes that put both eyes into one picture for a passive screen (rows,
// columns, checkerboard) or a 3D TV (the eyes re-packed side by side or top-bottom).

#include "stereo_renderer.h"

#include "half_transform.h"
#include "two_eye_shaders.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QVector2D>
#include <QVector4D>

#include <cmath>

namespace {

// The eye of a pixel from its screen line (two_eye_shaders.h).
const char *const kInterleavedFragmentShader = R"(
in float vLine;
void main()
{
    float right = step(0.5, fract(vLine));
    frag = vec4(mix(eyeAt(vUv, leftRange), eyeAt(vRightUv, rightRange), right), 1.0);
}
)";

} // namespace

void StereoRenderer::setInterleavedSources()
{
    const Interleave kinds[] = {Interleave::Rows, Interleave::Columns, Interleave::Checkerboard};
    for (int lines = 0; lines < 3; ++lines) {
        for (const bool ranges : {false, true})
            interleavedProgram(kinds[lines], ranges)
                .setSources(twoEyeVertexSource(lines),
                            twoEyeFragmentSource(ranges, {}, kInterleavedFragmentShader));
    }
}

void StereoRenderer::presentRepacked(const EyePass &pass)
{
    QOpenGLShaderProgram *program = m_plainProgram.program();
    if (!program)
        return;
    program->bind();
    program->setUniformValue("tex", 0);
    for (const bool left : {true, false}) {
        const QRect rect = left ? pass.leftEyeRect : pass.rightEyeRect;
        if (rect.isEmpty())
            continue;
        const int shift = int(std::lround(eyeOffsetPixels(pass.convergence, rect.width(), left)));
        m_gl->glViewport(rect.x() + shift, rect.y(), rect.width(), rect.height());
        if (shift != 0) {
            m_gl->glEnable(GL_SCISSOR_TEST);
            m_gl->glScissor(rect.x(), rect.y(), rect.width(), rect.height());
        }
        const int half = left ? pass.leftHalf : 1 - pass.leftHalf;
        program->setUniformValue("uvTransform", halfTransform(pass.view.packing, half));
        drawQuad();
        m_gl->glDisable(GL_SCISSOR_TEST);
    }
    program->release();
    for (const bool left : {true, false}) {
        EyeSubtitles::EyeDrawing drawing;
        drawing.eye = left ? pass.leftEyeRect : pass.rightEyeRect;
        // A squeezed eye is laid out as the TV shows it, stretched back over the screen.
        drawing.seenSize = drawing.eye.size();
        if (pass.view.repackHalf) {
            if (pass.view.repacking == StereoPacking::TopBottom)
                drawing.seenSize.rheight() *= 2;
            else
                drawing.seenSize.rwidth() *= 2;
        }
        drawing.offset = eyeOffsetPixels(pass.subtitleDepth, drawing.seenSize.width(), left);
        m_subtitles.draw(drawing, m_quad.vertexArray());
    }
}

void StereoRenderer::presentInterleaved(QRect eye, const EyePass &pass)
{
    QOpenGLShaderProgram *program =
        interleavedProgram(pass.view.interleave, pass.convergence != 0).program();
    if (!program)
        return;
    program->bind();
    program->setUniformValue("tex", 0);
    setTwoEyeSampling(*program, pass, eye.width());
    program->setUniformValue("screenPixel", QVector2D(pass.screenPixel));
    program->setUniformValue("viewport", QVector4D(eye.x(), eye.y(), eye.width(), eye.height()));
    program->setUniformValue("rightOnEven", pass.leftOnEven ? 0.f : 1.f);
    drawQuad();
    program->release();
    // Each eye's subtitles on its own lines, at its own depth.
    for (const bool left : {true, false}) {
        EyeSubtitles::EyeDrawing drawing;
        drawing.eye = eye;
        drawing.offset = eyeOffsetPixels(pass.subtitleDepth, eye.width(), left);
        drawing.lines = EyeSubtitles::ScreenLines{pass.view.interleave, pass.screenPixel,
                                                  left == pass.leftOnEven ? 0 : 1};
        m_subtitles.draw(drawing, m_quad.vertexArray());
    }
}
