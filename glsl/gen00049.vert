#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_fog;

void main () {

    vec4 c_0004 = vec4(2.000000, -1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0004.xxxx) + (c_0004.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0004.xxxx) + (c_0004.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0004.xxxx) + (c_0004.yyyy)).xyzw;
    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    v_fog = vec4(0.0);
}
