#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grWorldView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
layout(location = 5) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0009 = vec4(0.000000, 0.500000, 1.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (c_0009.xxxx).xyzw;
    r1.xyzw = (grLightAmbient.xyzw).xyzw;
    r2.xyzw = (min(r1.xyzw, c_0009.xxxx)).xyzw;
    r2.xyzw = ((r0.xyzw) + (r2.xyzw)).xyzw;
    v_output0.xyzw = ((r2.xyzw) * (c_0009.yyyy)).xyzw;
    v_output1.xyz = ((r1.xyzw) * (c_0009.yyyy)).xyz;
    v_output1.w = (c_0009.zzzz).x;
    r0.z = (vec4(dot(vec4(a_position, 1.0).xyzw, grWorldView[2].xyzw))).z;
    v_fog.xyzw = ((-r0.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
