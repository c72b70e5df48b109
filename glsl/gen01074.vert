#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
uniform vec4 grLightDirDir0;
uniform vec4 grLightDirDiffuse0;
uniform vec4 grLightDirDir1;
uniform vec4 grLightDirDiffuse1;
uniform vec4 grLightDirDir2;
uniform vec4 grLightDirDiffuse2;
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0016 = vec4(768.000000, 1.000000, 0.000000, 0.500000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0016.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r0.w = (c_0016.yyyy).x;
    gl_Position.xyzw = ((r0.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r1.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r1.w = (vec4(dot(r1.xyz, r1.xyz))).w;
    r1.w = (inversesqrt(r1.wwww)).x;
    r1.xyz = ((r1.xyzw) * (r1.wwww)).xyz;
    r2.xyz = ((grCameraPosition.xyzw) + (-r0.xyzw)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, r1.xyz))).x;
    r4.xyzw = (c_0016.zzzz).xyzw;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r6.x = (vec4(dot(r1.xyz, -grLightDirDir0.xyz))).x;
    r6.x = ((r6.xxxx) * (c_0016.wwww) + (c_0016.wwww)).x;
    r6.x = ((r6.xxxx) * (r6.xxxx)).x;
    r6.x = ((r6.xxxx) * (r3.xxxx)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r6.x = (vec4(dot(r1.xyz, -grLightDirDir1.xyz))).x;
    r6.x = ((r6.xxxx) * (c_0016.wwww) + (c_0016.wwww)).x;
    r6.x = ((r6.xxxx) * (r6.xxxx)).x;
    r6.x = ((r6.xxxx) * (r3.xxxx)).x;
    r5.xyzw = ((r6.xxxx) * (grLightDirDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r6.x = (vec4(dot(r1.xyz, -grLightDirDir2.xyz))).x;
    r6.x = ((r6.xxxx) * (c_0016.wwww) + (c_0016.wwww)).x;
    r6.x = ((r6.xxxx) * (r6.xxxx)).x;
    r6.x = ((r6.xxxx) * (r3.xxxx)).x;
    r5.xyzw = ((r6.xxxx) * (grLightDirDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r6.xyzw = (min(r5.xyzw, c_0016.zzzz)).xyzw;
    r6.xyzw = ((r4.xyzw) + (r6.xyzw)).xyzw;
    v_output0.xyzw = ((r6.xyzw) * (c_0016.wwww)).xyzw;
    v_output1.xyz = ((r5.xyzw) * (c_0016.wwww)).xyz;
    v_output1.w = (c_0016.yyyy).x;
    r4.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r4.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
