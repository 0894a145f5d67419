#pragma once

// The vertex stage of every textured quad the video window draws: positions in clip space,
// texture coordinates passed through.
inline constexpr const char *kQuadVertexShader = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
out vec2 vUv;
void main()
{
    vUv = uv;
    gl_Position = vec4(pos, 0.0, 1.0);
}
)";
