#include "stereo_renderer.h"

#include "anaglyph_matrices.h"
#include "eye_layout.h"
#include "half_transform.h"
#include "quad_shaders.h"
#include "two_eye_shaders.h"

#include <QByteArray>
#include <QOpenGLFunctions_3_3_Core>
#include <QVector2D>
#include <QVector4D>

#include <cmath>
#include <optional>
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

// Both eyes of a side-by-side or top-bottom picture mixed into red-cyan (two_eye_shaders.h reads
// the eyes). With DUBOIS the eyes are mixed with the
// least-squares matrices in linear light instead of taking red from one eye and green and blue
// from the other. The mixes are programs of their own, not a branch on a uniform: a software
// rasterizer runs both sides of a branch for every pixel, and the Dubois side's curve would
// make every anaglyph with convergence cost as much as a Dubois one. RANGES 0 leaves out the
// range checks where no eye moves. The Dubois matrices are constants of the source (one program
// for each pair of glasses): with uniform matrices a software rasterizer spends more on reading
// them than on the mix.
const char *const kAnaglyphFragmentShader = R"(
#if DUBOIS
// The sRGB curve and its inverse as a polynomial and three square roots: within half a level of
// the powers they stand for from a tenth of full scale up, and within a few levels in the darkest
// tones. Nine powers per pixel would cost a software rasterizer more than the rest of the pass.
vec3 toLinear(vec3 c)
{
    return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}

vec3 toSrgb(vec3 c)
{
    vec3 s1 = sqrt(c);
    vec3 s2 = sqrt(s1);
    vec3 s3 = sqrt(s2);
    return 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3;
}
#endif

void main()
{
    vec3 left = eyeAt(vUv, leftRange);
    vec3 right = eyeAt(vRightUv, rightRange);
#if DUBOIS
    // Above 1 the curve stays above 1, which the frame buffer's format clamps.
    vec3 mixed = DUBOIS_LEFT * toLinear(left) + DUBOIS_RIGHT * toLinear(right);
    frag = vec4(toSrgb(max(mixed, 0.0)), 1.0);
#else
    frag = vec4(left.r, right.g, right.b, 1.0);
#endif
}
)";

// The plain red-cyan mix with the eyes where the file has them (no convergence): two samples and
// no branch, which a software rasterizer runs several times faster than the general program.
const char *const kSimpleAnaglyphFragmentShader = R"(
void main()
{
    frag = vec4(texture(tex, vUv).r, texture(tex, vRightUv).gb, 1.0);
}
)";

// A GLSL mat3 constant of a table given row by row (GLSL fills a matrix column by column).
QByteArray glslMatrix(const float (&rows)[9])
{
    QByteArray text("mat3(");
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            text += QByteArray::number(double(rows[row * 3 + column]), 'g', 9);
            text += column == 2 && row == 2 ? ")" : ", ";
        }
    }
    return text;
}

// ranges: black where an eye moved by convergence leaves its half. dubois: the glasses whose
// least-squares mix it is, or none for the red-cyan channel mix.
QByteArray anaglyphSource(std::optional<AnaglyphColors> dubois, bool ranges)
{
    QByteArray defines = QByteArray("#define DUBOIS ") + (dubois ? "1" : "0") + "\n";
    if (dubois) {
        const AnaglyphMatrices &matrices = duboisMatrices(*dubois);
        defines += "#define DUBOIS_LEFT " + glslMatrix(matrices.left) + "\n#define DUBOIS_RIGHT " +
                   glslMatrix(matrices.right) + "\n";
    }
    return twoEyeFragmentSource(ranges, defines, kAnaglyphFragmentShader);
}

} // namespace

void StereoRenderer::initialize()
{
    // Linked when a pass first needs one: mode 0 at the window's size needs none.
    m_plainProgram.setSources(kEyeVertexShader, kTextureFragmentShader);
    m_anaglyphProgram.setSources(twoEyeVertexSource(), anaglyphSource(std::nullopt, true));
    for (const AnaglyphColors colors :
         {AnaglyphColors::RedCyan, AnaglyphColors::GreenMagenta, AnaglyphColors::AmberBlue}) {
        for (const bool ranges : {false, true})
            duboisProgram(colors, ranges)
                .setSources(twoEyeVertexSource(), anaglyphSource(colors, ranges));
    }
    m_simpleAnaglyphProgram.setSources(
        twoEyeVertexSource(), twoEyeFragmentSource(false, {}, kSimpleAnaglyphFragmentShader));
    setInterleavedSources();

    m_quad.create();
    m_subtitles.initialize();
}

void StereoRenderer::release()
{
    deleteFrame();
    m_subtitles.release();
    m_quad.release();
    m_plainProgram.release();
    m_anaglyphProgram.release();
    for (LazyShaderProgram &program : m_duboisPrograms)
        program.release();
    m_simpleAnaglyphProgram.release();
    for (LazyShaderProgram &program : m_interleavedPrograms)
        program.release();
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
    const StereoOutput output = pass.view.output;
    if (output == StereoOutput::Repacked) {
        m_gl->glViewport(0, 0, pixels.width(), pixels.height());
        m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
        presentRepacked(pass);
        return;
    }
    // One eye: a frame-sequential pass, or a 3D file shown as 2D.
    const bool oneEye = output == StereoOutput::OneEyePerRefresh || output == StereoOutput::OneEye;
    const bool anaglyph = output == StereoOutput::Anaglyph;
    // Convergence moves the eye's picture sideways; the strip it leaves is black.
    const int shift =
        output == StereoOutput::OneEyePerRefresh
            ? int(std::lround(eyeOffsetPixels(pass.convergence, eye.width(), pass.leftEye)))
            : 0;
    if (eye != QRect(QPoint(0, 0), pixels) || shift != 0) {
        m_gl->glViewport(0, 0, pixels.width(), pixels.height());
        m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
        if (eye.isEmpty())
            return;
    }
    m_gl->glViewport(eye.x() + shift, eye.y(), eye.width(), eye.height());
    if (output == StereoOutput::Interleaved) {
        presentInterleaved(eye, pass);
        return;
    }
    if (shift != 0) {
        m_gl->glEnable(GL_SCISSOR_TEST);
        m_gl->glScissor(eye.x(), eye.y(), eye.width(), eye.height());
    }
    const bool redCyan = pass.view.colors == AnaglyphColors::RedCyan;
    const bool simpleAnaglyph =
        anaglyph && redCyan && pass.anaglyph == AnaglyphStyle::Simple && pass.convergence == 0;
    // Only red-cyan has a simple mix: the other glasses always take Dubois's matrices.
    const bool dubois = anaglyph && (!redCyan || pass.anaglyph == AnaglyphStyle::Dubois);
    QOpenGLShaderProgram *linked =
        (simpleAnaglyph ? m_simpleAnaglyphProgram
         : dubois       ? duboisProgram(pass.view.colors, pass.convergence != 0)
         : anaglyph     ? m_anaglyphProgram
                        : m_plainProgram)
            .program();
    if (!linked) {
        m_gl->glDisable(GL_SCISSOR_TEST);
        return;
    }
    QOpenGLShaderProgram &program = *linked;
    program.bind();
    program.setUniformValue("tex", 0);
    if (!anaglyph) {
        const StereoPacking packing = oneEye ? pass.view.packing : StereoPacking::Mono;
        program.setUniformValue("uvTransform", halfTransform(packing, pass.half));
    } else {
        setTwoEyeSampling(program, pass, eye.width());
    }
    drawQuad();
    program.release();
    m_gl->glDisable(GL_SCISSOR_TEST);
    if (oneEye) {
        const double depth = output == StereoOutput::OneEye
                                 ? 0.0
                                 : eyeOffsetPixels(pass.subtitleDepth, eye.width(), pass.leftEye);
        m_subtitles.draw(eye, m_quad.vertexArray(), depth);
    } else if (anaglyph) {
        // The anaglyph's subtitles go into each eye's own colours, so their depth shows too.
        // The left lens passes red (red-cyan), green (green-magenta) or both (amber-blue),
        // the right one the rest.
        const AnaglyphColors colors = pass.view.colors;
        const GLboolean gm = colors == AnaglyphColors::GreenMagenta;
        const GLboolean rc = colors == AnaglyphColors::RedCyan;
        m_gl->glColorMask(!gm, !rc, GL_FALSE, GL_FALSE);
        m_subtitles.draw(eye, m_quad.vertexArray(),
                         eyeOffsetPixels(pass.subtitleDepth, eye.width(), true));
        m_gl->glColorMask(gm, rc, GL_TRUE, GL_FALSE);
        m_subtitles.draw(eye, m_quad.vertexArray(),
                         eyeOffsetPixels(pass.subtitleDepth, eye.width(), false));
        m_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

void StereoRenderer::setTwoEyeSampling(QOpenGLShaderProgram &program, const EyePass &pass,
                                       int eyeWidth)
{
    // Each eye's shift in texture units of the frame, the left one folded into the transform.
    const QVector4D left = halfTransform(pass.view.packing, pass.leftHalf);
    const QVector4D right = halfTransform(pass.view.packing, 1 - pass.leftHalf);
    const float width = float(std::max(eyeWidth, 1));
    const float leftShift =
        float(eyeOffsetPixels(pass.convergence, eyeWidth, true)) / width * left.x();
    const float rightShift =
        float(eyeOffsetPixels(pass.convergence, eyeWidth, false)) / width * right.x();
    program.setUniformValue("uvTransform",
                            QVector4D(left.x(), left.y(), left.z() - leftShift, left.w()));
    program.setUniformValue("rightOffset", QVector2D(right.z() - left.z() - rightShift + leftShift,
                                                     right.w() - left.w()));
    // Without a shift both samples stay inside their halves, and the programs have no ranges.
    if (pass.convergence != 0) {
        program.setUniformValue("leftRange", QVector2D(left.z(), left.z() + left.x()));
        program.setUniformValue("rightRange", QVector2D(right.z(), right.z() + right.x()));
    }
}

void StereoRenderer::drawQuad()
{
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    m_gl->glBindVertexArray(m_quad.vertexArray());
    m_gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl->glBindVertexArray(0);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void StereoRenderer::beginEngineFrame()
{
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    m_gl->glViewport(0, 0, m_frameSize.width(), m_frameSize.height());
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glClearColor(0.f, 0.f, 0.f, 1.f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
}
