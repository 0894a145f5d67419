// The presenting passes that put both eyes into one picture for a passive screen (rows,
// columns, checkerboard) or a 3D TV (the eyes re-packed side by side or top-bottom).

#include "stereo_renderer.h"

#include "half_transform.h"
#include "quad_shaders.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QVector2D>
#include <QVector4D>

#include <cmath>

namespace {

// Which eye a pixel shows is the parity of its row, column or both on the screen, not in the
// window: a polarised panel's rows do not move with the window. screenPixel is the screen's
// device pixel under the window's bottom-left corner (rows counted from the screen's top), and
// viewport the eye's rectangle in the window. The vertex stage hands on half the screen line at
// each corner; at a pixel's centre its fraction is a quarter (even line) or three quarters (odd),
// so the fragment stage's parity is one step, with no integer work per pixel.
const char *const kInterleavedVertexShader = R"(
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
uniform vec4 uvTransform;
uniform vec2 rightOffset;
uniform vec2 screenPixel;
uniform vec4 viewport;
uniform float rightOnEven;
out vec2 vUv;
out vec2 vRightUv;
out float vLine;
void main()
{
    vUv = uv * uvTransform.xy + uvTransform.zw;
    vRightUv = vUv + rightOffset;
    vec2 window = viewport.xy + uv * viewport.zw;
    float row = screenPixel.y + 1.0 - window.y;
    float column = screenPixel.x + window.x;
#if LINES == 0
    float line = row;
#elif LINES == 1
    float line = column;
#else
    // Both halves at a pixel's centre add up to a whole number: keep it off the step's edge.
    float line = row + column - 0.5;
#endif
    vLine = (line + rightOnEven) * 0.5;
    gl_Position = vec4(pos, 0.0, 1.0);
}
)";

// RANGES: an eye moved by convergence shows black where it leaves its half (leftRange and
// rightRange are the halves' horizontal texture ranges).
const char *const kInterleavedFragmentShader = R"(
uniform sampler2D tex;
uniform vec2 leftRange;
uniform vec2 rightRange;
in vec2 vUv;
in vec2 vRightUv;
in float vLine;
out vec4 frag;

vec3 eyeAt(vec2 at, vec2 range)
{
#if RANGES
    return at.x < range.x || at.x > range.y ? vec3(0.0) : texture(tex, at).rgb;
#else
    return texture(tex, at).rgb;
#endif
}

void main()
{
    float right = step(0.5, fract(vLine));
    frag = vec4(mix(eyeAt(vUv, leftRange), eyeAt(vRightUv, rightRange), right), 1.0);
}
)";

QByteArray interleavedVertexSource(int lines)
{
    return QByteArray("#version 330 core\n#define LINES ") + QByteArray::number(lines) +
           kInterleavedVertexShader;
}

QByteArray interleavedFragmentSource(bool ranges)
{
    return QByteArray("#version 330 core\n#define RANGES ") + (ranges ? "1" : "0") + "\n" +
           kInterleavedFragmentShader;
}

} // namespace

void StereoRenderer::setInterleavedSources()
{
    const Interleave kinds[] = {Interleave::Rows, Interleave::Columns, Interleave::Checkerboard};
    for (int lines = 0; lines < 3; ++lines) {
        for (const bool ranges : {false, true})
            interleavedProgram(kinds[lines], ranges)
                .setSources(interleavedVertexSource(lines), interleavedFragmentSource(ranges));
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
