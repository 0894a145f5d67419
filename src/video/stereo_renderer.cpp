#include "stereo_renderer.h"

#include "eye_layout.h"
#include "quad_vertex_shader.h"

#include <QGenericMatrix>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>

namespace {

// One pass over the eye's rectangle (the viewport). "packing" says how the frame holds the eyes
// (0 whole, 1 side by side, 2 top-bottom); "outputKind" what is drawn: 0 the picture as it is,
// 1 one half ("shownHalf": 0 the left or upper one), 2 the simple red-cyan mix, 3 the Dubois
// red-cyan anaglyph in linear light. "leftHalf" is the half the anaglyph takes the left eye
// from. "shiftLeft"/"shiftRight" move each eye's picture sideways (convergence), in units of
// the eye's width; what moves in from outside the eye is black.
const char *const kFragmentShader = R"(#version 330 core
uniform sampler2D tex;
uniform int packing;
uniform int outputKind;
uniform int shownHalf;
uniform int leftHalf;
uniform float shiftLeft;
uniform float shiftRight;
uniform mat3 duboisLeft;
uniform mat3 duboisRight;
in vec2 vUv;
out vec4 frag;

vec3 eyeColour(int h, float shift)
{
    float u = vUv.x - shift;
    if (u < 0.0 || u > 1.0)
        return vec3(0.0);
    vec2 at = vec2(u, vUv.y);
    if (packing == 1)
        at = vec2(u * 0.5 + (h == 0 ? 0.0 : 0.5), vUv.y);
    else if (packing == 2)
        at = vec2(u, vUv.y * 0.5 + (h == 0 ? 0.5 : 0.0));
    return texture(tex, at).rgb;
}

vec3 toLinear(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

vec3 toSrgb(vec3 c)
{
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

void main()
{
    if (outputKind == 0) {
        frag = texture(tex, vUv);
    } else if (outputKind == 1) {
        frag = vec4(eyeColour(shownHalf, shownHalf == leftHalf ? shiftLeft : shiftRight), 1.0);
    } else {
        vec3 l = eyeColour(leftHalf, shiftLeft);
        vec3 r = eyeColour(1 - leftHalf, shiftRight);
        if (outputKind == 2) {
            frag = vec4(l.r, r.g, r.b, 1.0);
        } else {
            vec3 mixed = clamp(duboisLeft * toLinear(l) + duboisRight * toLinear(r), 0.0, 1.0);
            frag = vec4(toSrgb(mixed), 1.0);
        }
    }
}
)";

// The least-squares red-cyan matrices (Dubois, 2009), rows giving the output's red, green and
// blue from an eye's linear (R, G, B).
const float kDuboisLeft[3][3] = {
    {0.437f, 0.449f, 0.164f}, {-0.062f, -0.062f, -0.024f}, {-0.048f, -0.050f, -0.017f}};
const float kDuboisRight[3][3] = {
    {-0.011f, -0.032f, -0.007f}, {0.377f, 0.761f, 0.009f}, {-0.026f, -0.093f, 1.234f}};

// x, y, u, v; drawn as a triangle strip, so v = 0 is the bottom edge.
const float kQuad[] = {
    -1.f, -1.f, 0.f, 0.f, //
    1.f,  -1.f, 1.f, 0.f, //
    -1.f, 1.f,  0.f, 1.f, //
    1.f,  1.f,  1.f, 1.f,
};

} // namespace

void StereoRenderer::initialize()
{
    m_program.removeAllShaders();
    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, kQuadVertexShader);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    m_program.link();

    m_gl->glGenVertexArrays(1, &m_vertexArray);
    m_gl->glGenBuffers(1, &m_vertexBuffer);
    m_gl->glBindVertexArray(m_vertexArray);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_gl->glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    m_gl->glEnableVertexAttribArray(0);
    m_gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    m_gl->glEnableVertexAttribArray(1);
    m_gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void *>(8));
    m_gl->glBindVertexArray(0);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_subtitles.initialize();
}

void StereoRenderer::release()
{
    deleteFrame();
    m_subtitles.release();
    if (m_vertexBuffer)
        m_gl->glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray)
        m_gl->glDeleteVertexArrays(1, &m_vertexArray);
    m_vertexBuffer = m_vertexArray = 0;
    m_program.removeAllShaders();
}

void StereoRenderer::deleteFrame()
{
    if (m_frameBuffer)
        m_gl->glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_frameTexture)
        m_gl->glDeleteTextures(1, &m_frameTexture);
    m_frameBuffer = m_frameTexture = 0;
}

bool StereoRenderer::ensureFrame(QSize size)
{
    if (m_frameBuffer && size == m_frameSize)
        return false;
    deleteFrame();
    m_gl->glGenTextures(1, &m_frameTexture);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, nullptr);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);

    m_gl->glGenFramebuffers(1, &m_frameBuffer);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                 m_frameTexture, 0);
    // A new texture holds undefined texels until the engine draws; start it black.
    m_gl->glViewport(0, 0, size.width(), size.height());
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_frameSize = size;
    return true;
}

void StereoRenderer::present(unsigned defaultFrameBuffer, QSize pixels, QRect eye, int stereoMode,
                             int parity, bool swapEyes)
{
    EyePass pass;
    pass.view = stereoViewFor(stereoMode, StereoLayout{});
    pass.half = parity;
    pass.leftEye = parity == 0;
    pass.leftHalf = swapEyes ? 1 : 0;
    present(defaultFrameBuffer, pixels, eye, pass);
}

void StereoRenderer::present(unsigned defaultFrameBuffer, QSize pixels, QRect eye,
                             const EyePass &pass)
{
    // libmpv leaves its own viewport, scissor and blend state behind: set ours every pass.
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFrameBuffer);
    m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glDisable(GL_BLEND);
    if (eye != QRect(QPoint(0, 0), pixels)) {
        m_gl->glViewport(0, 0, pixels.width(), pixels.height());
        m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
        if (eye.isEmpty())
            return;
    }
    const bool stereo = pass.view.output != StereoOutput::AsIs;
    int outputKind = 0;
    if (pass.view.output == StereoOutput::OneEyePerRefresh)
        outputKind = 1;
    else if (pass.view.output == StereoOutput::Anaglyph)
        outputKind = pass.anaglyph == AnaglyphStyle::Dubois ? 3 : 2;
    const int packing = !stereo ? 0 : pass.view.packing == StereoPacking::TopBottom ? 2 : 1;
    const float width = float(std::max(eye.width(), 1));
    m_gl->glViewport(eye.x(), eye.y(), eye.width(), eye.height());
    m_program.bind();
    m_program.setUniformValue("tex", 0);
    m_program.setUniformValue("packing", packing);
    m_program.setUniformValue("outputKind", outputKind);
    m_program.setUniformValue("shownHalf", pass.half);
    m_program.setUniformValue("leftHalf", pass.leftHalf);
    m_program.setUniformValue("shiftLeft",
                              float(eyeOffsetPixels(pass.convergence, eye.width(), true)) / width);
    m_program.setUniformValue("shiftRight",
                              float(eyeOffsetPixels(pass.convergence, eye.width(), false)) / width);
    // GLSL matrices are column by column; the tables above are row by row.
    m_program.setUniformValue("duboisLeft", QMatrix3x3(&kDuboisLeft[0][0]).transposed());
    m_program.setUniformValue("duboisRight", QMatrix3x3(&kDuboisRight[0][0]).transposed());
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    m_gl->glBindVertexArray(m_vertexArray);
    m_gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl->glBindVertexArray(0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
    if (!stereo)
        return;
    if (pass.view.output == StereoOutput::OneEyePerRefresh) {
        m_subtitles.draw(eye, m_vertexArray,
                         eyeOffsetPixels(pass.subtitleDepth, eye.width(), pass.leftEye));
        return;
    }
    // The anaglyph's subtitles go into each eye's own colours, so their depth shows too.
    m_gl->glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    m_subtitles.draw(eye, m_vertexArray, eyeOffsetPixels(pass.subtitleDepth, eye.width(), true));
    m_gl->glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    m_subtitles.draw(eye, m_vertexArray, eyeOffsetPixels(pass.subtitleDepth, eye.width(), false));
    m_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void StereoRenderer::beginEngineFrame()
{
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    m_gl->glViewport(0, 0, m_frameSize.width(), m_frameSize.height());
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
}
