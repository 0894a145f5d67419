#include "stereo_renderer.h"

#include "eye_layout.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QVector4D>

#include <utility>

namespace {

// Each mode has a program of its own, and the choice of eye is a texture-coordinate transform in
// the vertex stage: a fragment stage that only samples its interpolated coordinate is the one
// software rasterizers (llvmpipe) run on their fast linear path, several times cheaper than a
// shader that computes coordinates or branches per pixel. The frame-sequential modes present on
// every refresh, so this pass is most of what they cost.
const char *const kEyeVertexShader = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
uniform vec4 uvTransform;
out vec2 vUv;
void main()
{
    vUv = uv * uvTransform.xy + uvTransform.zw;
    gl_Position = vec4(pos, 0.0, 1.0);
}
)";

const char *const kPlainFragmentShader = R"(#version 330 core
uniform sampler2D tex;
in vec2 vUv;
out vec4 frag;
void main()
{
    frag = texture(tex, vUv);
}
)";

// Red from the left half, green and blue from the right half of a side-by-side picture; the
// vertex stage's transform maps vUv onto the left half, and rightOffset reaches the other one.
const char *const kAnaglyphFragmentShader = R"(#version 330 core
uniform sampler2D tex;
uniform float rightOffset;
in vec2 vUv;
out vec4 frag;
void main()
{
    vec4 left = texture(tex, vUv);
    vec4 right = texture(tex, vUv + vec2(rightOffset, 0.0));
    frag = vec4(left.r, right.g, right.b, 1.0);
}
)";

// x, y, u, v; drawn as a triangle strip, so v = 0 is the bottom edge.
const float kQuad[] = {
    -1.f, -1.f, 0.f, 0.f, //
    1.f,  -1.f, 1.f, 0.f, //
    -1.f, 1.f,  0.f, 1.f, //
    1.f,  1.f,  1.f, 1.f,
};

// Texture scale (x, y) and offset (z, w) of the part of the frame a mode shows: parity 0 is the
// left or the upper half, 1 the other one. The anaglyph starts from the left eye's half.
QVector4D eyeTransform(int stereoMode, int parity, bool swapEyes)
{
    switch (stereoMode) {
    case 1:
        return {0.5f, 1.f, parity == 0 ? 0.f : 0.5f, 0.f};
    case 2:
        return {1.f, 0.5f, 0.f, parity == 0 ? 0.5f : 0.f};
    case 3:
        return {0.5f, 1.f, swapEyes ? 0.5f : 0.f, 0.f};
    default:
        return {1.f, 1.f, 0.f, 0.f};
    }
}

} // namespace

void StereoRenderer::initialize()
{
    for (auto [program, fragment] : {std::pair{&m_plainProgram, kPlainFragmentShader},
                                     std::pair{&m_anaglyphProgram, kAnaglyphFragmentShader}}) {
        program->removeAllShaders();
        program->addShaderFromSourceCode(QOpenGLShader::Vertex, kEyeVertexShader);
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
        program->link();
    }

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
    m_plainProgram.removeAllShaders();
    m_anaglyphProgram.removeAllShaders();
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
    m_gl->glViewport(eye.x(), eye.y(), eye.width(), eye.height());
    QOpenGLShaderProgram &program = stereoMode == 3 ? m_anaglyphProgram : m_plainProgram;
    program.bind();
    program.setUniformValue("tex", 0);
    program.setUniformValue("uvTransform", eyeTransform(stereoMode, parity, swapEyes));
    if (stereoMode == 3)
        program.setUniformValue("rightOffset", swapEyes ? -0.5f : 0.5f);
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    m_gl->glBindVertexArray(m_vertexArray);
    m_gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl->glBindVertexArray(0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    program.release();
    if (isStereoMode(stereoMode))
        m_subtitles.draw(eye, m_vertexArray);
}

void StereoRenderer::beginEngineFrame()
{
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    m_gl->glViewport(0, 0, m_frameSize.width(), m_frameSize.height());
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
}
