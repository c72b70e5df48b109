#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_fog;

void main () {

    vec4 c_0008 = vec4(768.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0008.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r0.w = (c_0008.yyyy).x;
    gl_Position.xyzw = ((r0.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r1.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r1.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
