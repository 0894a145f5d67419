#pragma once

#include <QOpenGLShaderProgram>

#include <memory>

// A shader program linked the first time a pass draws with it rather than when the window's GL
// starts: mode 0 draws the engine's picture straight into the window and uses none of the
// stereo or subtitle programs, and each program a software rasterizer (llvmpipe) links keeps a
// few hundred kilobytes of compiler state for as long as it lives. Needs the context current.
class LazyShaderProgram {
public:
    // The sources live as long as the program (string literals).
    void setSources(const char *vertex, const char *fragment);
    // The linked program, linked on the first call; null when it does not link. A program that
    // failed is not tried again until release(): a broken driver is not asked on every present.
    QOpenGLShaderProgram *program();
    bool isLinked() const { return m_program && m_program->isLinked(); }
    // Deletes the program (context current); the next program() links anew.
    void release();

private:
    const char *m_vertex = nullptr;
    const char *m_fragment = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    bool m_tried = false;
};
