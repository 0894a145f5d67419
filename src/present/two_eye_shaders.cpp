#include "two_eye_shaders.h"

namespace {

const char *const kTwoEyeVertexShader = R"(
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
uniform vec4 uvTransform;
uniform vec2 rightOffset;
out vec2 vUv;
out vec2 vRightUv;
#ifdef LINES
uniform vec2 screenPixel;
uniform vec4 viewport;
uniform float rightOnEven;
out float vLine;
#endif
void main()
{
    vUv = uv * uvTransform.xy + uvTransform.zw;
    vRightUv = vUv + rightOffset;
#ifdef LINES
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
#endif
    gl_Position = vec4(pos, 0.0, 1.0);
}
)";

const char *const kTwoEyeFragmentStart = R"(
uniform sampler2D tex;
uniform vec2 leftRange;
uniform vec2 rightRange;
in vec2 vUv;
in vec2 vRightUv;
out vec4 frag;

vec3 eyeAt(vec2 at, vec2 range)
{
#if RANGES
    return at.x < range.x || at.x > range.y ? vec3(0.0) : texture(tex, at).rgb;
#else
    return texture(tex, at).rgb;
#endif
}
)";

} // namespace

QByteArray twoEyeVertexSource(int lines)
{
    QByteArray source("#version 330 core\n");
    if (lines >= 0)
        source += "#define LINES " + QByteArray::number(lines) + "\n";
    return source + kTwoEyeVertexShader;
}

QByteArray twoEyeFragmentSource(bool ranges, const QByteArray &defines, const char *body)
{
    return QByteArray("#version 330 core\n#define RANGES ") + (ranges ? "1" : "0") + "\n" +
           defines + kTwoEyeFragmentStart + body;
}
