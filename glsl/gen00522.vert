#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
uniform vec4 grView[3];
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

    vec4 c_0013 = vec4(1.000000, 0.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r0.w = (vec4(dot(r0.xyz, r0.xyz))).w;
    r0.w = (inversesqrt(r0.wwww)).x;
    r0.xyz = ((r0.xyzw) * (r0.wwww)).xyz;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r1.w = (c_0013.xxxx).x;
    r2.xyz = ((grCameraPosition.xyzw) + (-r1.xyzw)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, r0.xyz))).x;
    r4.xyzw = (c_0013.yyyy).xyzw;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r6.xyzw = (min(r5.xyzw, c_0013.yyyy)).xyzw;
    r6.xyzw = ((r4.xyzw) + (r6.xyzw)).xyzw;
    v_output0.xyzw = ((r6.xyzw) * (c_0013.zzzz)).xyzw;
    v_output1.xyz = ((r5.xyzw) * (c_0013.zzzz)).xyz;
    v_output1.w = (c_0013.xxxx).x;
    r4.z = (vec4(dot(r1.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r4.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
