#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grLightAmbient;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0005 = vec4(0.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (c_0005.xxxx).xyzw;
    r1.xyzw = (grLightAmbient.xyzw).xyzw;
    r2.xyzw = (min(r1.xyzw, c_0005.xxxx)).xyzw;
    v_output0.xyzw = ((r0.xyzw) + (r2.xyzw)).xyzw;
    v_output1.xyz = (r1.xyzw).xyz;
    v_output1.w = (c_0005.yyyy).x;
    v_fog = vec4(0.0);
}
