#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0012 = vec4(2.000000, -1.000000, 1.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0012.xxxx) + (c_0012.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0012.xxxx) + (c_0012.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0012.xxxx) + (c_0012.yyyy)).xyzw;
    r3.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r3.xyzw).xyzw;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r4.yzw = (1.0/(r3.wwww)).yzw;
    r4.x = ((r3.zzzz) * (r4.yyyy)).x;
    v_texcoord1.xy = (r4.xyzw).xy;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r4.w = (c_0012.zzzz).x;
    r6.z = (vec4(dot(r4.xyzw, grView[2].xyzw))).z;
    r5.x = ((-r6.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r5.y = ((-r4.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r5.w = (c_0012.zzzz).x;
    r5.z = ((-r6.zzzz) * (grHazeHeight.yyyy) + (r5.wwww)).x;
    r5.x = (min(r5.xxxx, r5.yyyy)).x;
    v_fog.xyzw = (max(r5.xxxx, r5.zzzz)).xyzw;
}
