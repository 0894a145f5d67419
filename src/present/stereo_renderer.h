#pragma once

#include "eye_subtitles.h"
#include "full_quad.h"
#include "lazy_shader_program.h"
#include "stereo_view.h"

#include <QRect>
#include <QSize>

class QOpenGLFunctions_3_3_Core;

// The GL side of the video window: the frame buffer the engine renders into, and one textured
// quad that presents it through the stereo shader. Every call needs the window's context current.
class StereoRenderer {
public:
    explicit StereoRenderer(QOpenGLFunctions_3_3_Core *gl) : m_gl(gl), m_subtitles(gl), m_quad(gl)
    {}

    void initialize();
    // Deletes the GL objects; call with the context current.
    void release();

    // Makes sure the frame buffer has this size; true when it was (re)made.
    bool ensureFrame(QSize size);
    // Frees the frame buffer while no pass reads it (the engine draws into the window).
    void deleteFrame();
    QSize frameSize() const { return m_frameSize; }
    unsigned frameBuffer() const { return m_frameBuffer; }

    // Draws the frame texture into the window's frame buffer: the picture of the mode inside eye
    // (window pixels, origin bottom-left), black around it. parity picks the half of modes 1
    // and 2; swapEyes exchanges the halves the anaglyph takes its colours from. In the 3D modes
    // the subtitle line is drawn into the eye as well.
    void present(unsigned defaultFrameBuffer, QSize pixels, QRect eye, int stereoMode, int parity,
                 bool swapEyes);

    // One pass of the full choice: what is shown, which half, which half is the left eye, the
    // anaglyph's style, the picture's convergence and the subtitles' depth.
    struct EyePass {
        StereoView view;
        // The half shown when one eye is (0 the left or upper one).
        int half = 0;
        // The viewer's eye this pass is for (the glasses' open eye), for the offsets' sign.
        bool leftEye = true;
        // The half the left eye's picture is in.
        int leftHalf = 0;
        AnaglyphStyle anaglyph = AnaglyphStyle::Simple;
        int convergence = 0;
        int subtitleDepth = 0;
        // Repacked: where the left and the right eye go in the window (the eye rectangle is
        // then unused).
        QRect leftEyeRect;
        QRect rightEyeRect;
        // Interleaved: the screen's device pixel of the window's bottom-left pixel (x from the
        // screen's left edge, y its row counted from the screen's top), and whether the panel
        // shows the left eye on the even rows, columns or squares (else the odd ones).
        QPoint screenPixel;
        bool leftOnEven = true;
    };
    void present(unsigned defaultFrameBuffer, QSize pixels, QRect eye, const EyePass &pass);
    // The subtitles drawn into the eyes of the 3D modes.
    EyeSubtitles &subtitles() { return m_subtitles; }
    // Binds and clears the frame buffer, ready for the engine.
    void beginEngineFrame();

private:
    // The passes of the outputs that show both eyes at once in one picture
    // (stereo_renderer_passes.cpp); the state is set, the eye rectangle cleared around.
    void presentRepacked(const EyePass &pass);
    void presentInterleaved(QRect eye, const EyePass &pass);
    // ranges: the program that blacks out what an eye moved by convergence leaves.
    LazyShaderProgram &duboisProgram(AnaglyphColors colors, bool ranges)
    {
        return m_duboisPrograms[int(colors) * 2 + (ranges ? 1 : 0)];
    }
    LazyShaderProgram &interleavedProgram(Interleave interleave, bool ranges)
    {
        return m_interleavedPrograms[int(interleave) * 2 + (ranges ? 1 : 0)];
    }
    void setInterleavedSources();
    // The uniforms of the programs that read both eyes: the left eye's transform, the right
    // eye's offset from it, each moved by the convergence, and then the halves' ranges.
    void setTwoEyeSampling(QOpenGLShaderProgram &program, const EyePass &pass, int eyeWidth);
    void drawQuad();

    QOpenGLFunctions_3_3_Core *m_gl;
    LazyShaderProgram m_plainProgram;
    // Rows, columns and checkerboard, each without and with the ranges of convergence.
    LazyShaderProgram m_interleavedPrograms[6];
    LazyShaderProgram m_anaglyphProgram;
    // Each pair of glasses' Dubois mix, with the eyes where the file has them (no range
    // checks) and moved by convergence.
    LazyShaderProgram m_duboisPrograms[6];
    LazyShaderProgram m_simpleAnaglyphProgram;
    EyeSubtitles m_subtitles;
    FullQuad m_quad;
    unsigned m_frameBuffer = 0;
    unsigned m_frameTexture = 0;
    QSize m_frameSize{0, 0};
};
