#include "stereo_renderer.h"

#include "eye_layout.h"
#include "quad_vertex_shader.h"

#include <QOpenGLFunctions_3_3_Core>

namespace {

// Modes 1 and 2 show one eye per presenting pass (frameParity picks it) over the whole viewport,
// which the pass sets to the eye's rectangle; mode 3 mixes the two halves of a side-by-side
// picture into red-cyan.
const char *const kFragmentShader = R"(#version 330 core
uniform sampler2D tex;
uniform int stereoMode;
uniform int frameParity;
uniform int swapEyes;
in vec2 vUv;
out vec4 frag;
void main()
{
    float u = vUv.x;
    float v = vUv.y;
    if (stereoMode == 1) {
        float s = frameParity == 0 ? 0.0 : 0.5;
        frag = texture(tex, vec2(u * 0.5 + s, v));
    } else if (stereoMode == 2) {
        float t = frameParity == 0 ? 0.5 : 0.0;
        frag = texture(tex, vec2(u, v * 0.5 + t));
    } else if (stereoMode == 3) {
        float l = swapEyes == 0 ? 0.0 : 0.5;
        vec4 left = texture(tex, vec2(u * 0.5 + l, v));
        vec4 right = texture(tex, vec2(u * 0.5 + 0.5 - l, v));
        frag = vec4(left.r, right.g, right.b, 1.0);
    } else {
        frag = texture(tex, vec2(u, v));
    }
}
)";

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
    m_program.bind();
    m_program.setUniformValue("tex", 0);
    m_program.setUniformValue("stereoMode", stereoMode);
    m_program.setUniformValue("frameParity", parity);
    m_program.setUniformValue("swapEyes", swapEyes ? 1 : 0);
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    m_gl->glBindVertexArray(m_vertexArray);
    m_gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl->glBindVertexArray(0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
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
