#version 300 es // vertex shader
precision highp float;
uniform sampler2D s_tex0;

layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_texcoord0;
out vec4 v_color0;
out vec4 v_fog;

void main () {

    vec4 r0 = vec4(0.0);

    r0.xyzw = (textureLod(s_tex0, a_texcoord0.xy, a_texcoord0.xyzw.w)).xyzw;
    v_color0.xyzw = (r0.xyzw).xyzw;
    gl_Position.xyzw = (vec4(a_position, 1.0).xyzw).xyzw;
    v_fog = vec4(0.0);
}
