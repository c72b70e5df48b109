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
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0009 = vec4(2.000000, -1.000000, 0.000000, 0.500000);
    vec4 c_0010 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0009.xxxx) + (c_0009.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0009.xxxx) + (c_0009.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0009.xxxx) + (c_0009.yyyy)).xyzw;
    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r3.xyzw = (c_0009.zzzz).xyzw;
    r4.xyzw = (grLightAmbient.xyzw).xyzw;
    r5.xyzw = (min(r4.xyzw, c_0009.zzzz)).xyzw;
    r5.xyzw = ((r3.xyzw) + (r5.xyzw)).xyzw;
    v_output0.xyzw = ((r5.xyzw) * (c_0009.wwww)).xyzw;
    v_output1.xyz = ((r4.xyzw) * (c_0009.wwww)).xyz;
    v_output1.w = (c_0010.xxxx).x;
    r3.z = (vec4(dot(vec4(a_position, 1.0).xyzw, grWorldView[2].xyzw))).z;
    v_fog.xyzw = ((-r3.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
