#pragma once

#include <QOpenGLShaderProgram>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;
class QOpenGLFunctions_3_3_Core;

// The subtitle line drawn by the presenting pass into the eye's rectangle, so that each eye of a
// 3D picture shows the whole line at the same place. The text is laid out once per change of
// text or eye size (white with a dark outline, wrapped, shrunk to fit the lower part of the eye)
// and kept in a texture; every pass then blends one quad. Needs the window's context current.
class EyeSubtitles {
public:
    explicit EyeSubtitles(QOpenGLFunctions_3_3_Core *gl) : m_gl(gl) {}

    void initialize();
    void release();

    void setText(const QString &text);
    // Blends the line into eye (window pixels, origin bottom-left), drawn with vertexArray's
    // full-viewport quad.
    // offset moves the line sideways by that many window pixels (its depth in this eye).
    void draw(QRect eye, unsigned vertexArray, double offset = 0.0);

    // The laid-out line for an eye of this size: transparent outside the glyphs. Null for an
    // empty text. Pure, for tests.
    static QImage layOut(const QString &text, QSize eye);

private:
    void upload(QSize eye);

    QOpenGLFunctions_3_3_Core *m_gl;
    QOpenGLShaderProgram m_program;
    unsigned m_texture = 0;
    QString m_text;
    QSize m_laidOutFor;
    QSize m_imageSize;
    bool m_dirty = false;
};
