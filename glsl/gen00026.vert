#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0009 = vec4(768.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0009.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r1.w = (c_0009.yyyy).x;
    r0.xyzw = ((r1.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r2.yzw = (1.0/(r0.wwww)).yzw;
    r2.x = ((r0.zzzz) * (r2.yyyy)).x;
    v_texcoord1.xy = (r2.xyzw).xy;
    r3.z = (vec4(dot(r1.xyzw, grView[2].xyzw))).z;
    r2.x = ((-r3.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r2.y = ((-r1.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r2.w = (c_0009.yyyy).x;
    r2.z = ((-r3.zzzz) * (grHazeHeight.yyyy) + (r2.wwww)).x;
    r2.x = (min(r2.xxxx, r2.yyyy)).x;
    v_fog.xyzw = (max(r2.xxxx, r2.zzzz)).xyzw;
}
