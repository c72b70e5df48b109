#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0012 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r1 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    v_output0.xyzw = (a_color.zyxw.xyzw).xyzw;
    v_output1.xyzw = (a_color.zyxw.xyzw).xyzw;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r0.w = (c_0012.xxxx).x;
    r2.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    r1.x = ((-r2.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r1.y = ((-r0.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r1.w = (c_0012.xxxx).x;
    r1.z = ((-r2.zzzz) * (grHazeHeight.yyyy) + (r1.wwww)).x;
    r1.x = (min(r1.xxxx, r1.yyyy)).x;
    v_fog.xyzw = (max(r1.xxxx, r1.zzzz)).xyzw;
}
