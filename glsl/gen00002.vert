#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorldView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);

    r0.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r1.yzw = (1.0/(r0.wwww)).yzw;
    r1.x = ((r0.zzzz) * (r1.yyyy)).x;
    v_texcoord1.xy = (r1.xyzw).xy;
    r1.z = (vec4(dot(vec4(a_position, 1.0).xyzw, grWorldView[2].xyzw))).z;
    v_fog.xyzw = ((-r1.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
