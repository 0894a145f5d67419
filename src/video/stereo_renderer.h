#pragma once

#include <QOpenGLShaderProgram>
#include <QSize>

class QOpenGLFunctions_3_3_Core;

// The GL side of the video window: the frame buffer the engine renders into, and one textured
// quad that presents it through the stereo shader. Every call needs the window's context current.
class StereoRenderer {
public:
    explicit StereoRenderer(QOpenGLFunctions_3_3_Core *gl) : m_gl(gl) {}

    void initialize();
    // Deletes the GL objects; call with the context current.
    void release();

    // Makes sure the frame buffer has this size; true when it was (re)made.
    bool ensureFrame(QSize size);
    QSize frameSize() const { return m_frameSize; }
    unsigned frameBuffer() const { return m_frameBuffer; }

    // Draws the frame texture into the bound default frame buffer.
    void present(unsigned defaultFrameBuffer, QSize pixels, int stereoMode, int parity);
    // Binds and clears the frame buffer, ready for the engine.
    void beginEngineFrame();

private:
    void deleteFrame();

    QOpenGLFunctions_3_3_Core *m_gl;
    QOpenGLShaderProgram m_program;
    unsigned m_vertexArray = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_frameBuffer = 0;
    unsigned m_frameTexture = 0;
    QSize m_frameSize{0, 0};
};
