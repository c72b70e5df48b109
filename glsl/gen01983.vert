#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grWorld[3];
uniform vec4 grLightDirDir0;
uniform vec4 grLightDirDiffuse0;
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
layout(location = 5) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_fog;

void main () {

    vec4 c_0016 = vec4(0.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r3 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (grLightAmbient.xyzw).xyzw;
    r1.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r1.w = (vec4(dot(r1.xyz, r1.xyz))).w;
    r1.w = (inversesqrt(r1.wwww)).x;
    r1.xyz = ((r1.xyzw) * (r1.wwww)).xyz;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir0.xyz))).x;
    r2.x = (max(r2.xxxx, c_0016.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse0.xyzw) + (r0.xyzw)).xyzw;
    r2.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r2.w = (c_0016.yyyy).x;
    r5.xyzw = ((grLightPtPos0.xyzw) + (-r2.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r1.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0016.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse0.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse0.xyzw) + (r0.xyzw)).xyzw;
    v_output0.xyz = (r0.xyzw).xyz;
    v_output0.w = (c_0016.yyyy).x;
    v_texcoord0.xy = (c_0016.xxxx).xy;
    r0.z = (vec4(dot(r2.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r0.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
