#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grWorld[3];
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0014 = vec4(0.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r4 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (c_0014.xxxx).xyzw;
    r1.xyzw = (grLightAmbient.xyzw).xyzw;
    r2.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r2.w = (c_0014.yyyy).x;
    r3.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r6.xyzw = ((grLightPtPos0.xyzw) + (-r2.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r3.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0014.xxxx)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse0.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r1.xyzw = ((r5.xyzw) * (grLightPtDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    v_output0.xyzw = (r0.xyzw).xyzw;
    v_output1.xyz = (r1.xyzw).xyz;
    v_output1.w = (c_0014.yyyy).x;
    r0.z = (vec4(dot(r2.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r0.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
