#version 300 es // fragment shader
precision highp float;
layout (std140) uniform GlFragmentRenderState {
    vec4  textureFactor;
    vec4  fogColor;
    vec4  samplerBiases[2];
    vec4  bumpEnvMat[8];
    vec4  discardSettings;
} gr_fragmentRenderState;
uniform highp sampler2DShadow s_fragmentDepth;
uniform sampler2D s_tex0;

uniform vec4 ProjInv0;
uniform vec4 ProjInv1;
uniform vec4 ProjInv2;
uniform vec4 ProjInv3;
uniform vec4 ScreenDimsInv;
uniform vec4 SsaoParams;
uniform vec4 ProjScale;

in vec4 v_output0;
in vec4 v_fog;

out vec4 fragColor;
void main () {

    vec4 c_0016 = vec4(2.000000, -2.000000, -1.000000, 1.000000);
    vec4 c_0017 = vec4(0.000000, 1.000000, 0.125000, 0.500000);
    vec4 c_0018 = vec4(12.989800, 78.233002, 43758.546875, 6.283185);
    vec4 c_0019 = vec4(0.250000, 1.570796, 0.000001, 0.000000);
    vec4 c_0020 = vec4(0.159155, 0.500000, 6.283185, -3.141593);
    vec4 c_0021 = vec4(-0.166667, 0.008333, -0.000198, 0.000003);
    vec4 c_0022 = vec4(-0.000000, 1.000000, 0.000000, 0.000000);
    vec4 c_0023 = vec4(1.000000, 0.000000, 0.000000, 0.000000);
    vec4 c_0024 = vec4(0.707107, 0.707107, 0.000000, 0.000000);
    vec4 c_0025 = vec4(-0.000000, 1.000000, 0.000000, 0.000000);
    vec4 c_0026 = vec4(-0.707107, 0.707107, 0.000000, 0.000000);
    vec4 c_0027 = vec4(-1.000000, -0.000000, 0.000000, 0.000000);
    vec4 c_0028 = vec4(-0.707107, -0.707107, 0.000000, 0.000000);
    vec4 c_0029 = vec4(0.000000, -1.000000, 0.000000, 0.000000);
    vec4 c_0030 = vec4(0.707107, -0.707107, 0.000000, 0.000000);
    vec4 i0 = vec4(4.0, 0.0, 0.0, 0.0);

    vec4 r20 = vec4(0.0);
    vec4 r10 = vec4(0.0);
    vec4 r11 = vec4(0.0);
    vec4 r0 = vec4(0.0);
    vec4 r21 = vec4(0.0);
    vec4 r12 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r13 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r14 = vec4(0.0);
    vec4 r15 = vec4(0.0);
    vec4 r16 = vec4(0.0);
    vec4 r17 = vec4(0.0);
    vec4 r18 = vec4(0.0);
    vec4 r19 = vec4(0.0);

    r20.xy = (v_output0.xyzw).xy;
    r10.zw = (c_0017.xxxx).zw;
    r10.xy = (r20.xyzw).xy;
    r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
    r10.xy = ((r20.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
    r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
    r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
    r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
    r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
    r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
    r10.w = (1.0/(r11.wwww)).x;
    r0.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
    r21.xyzw = (ScreenDimsInv.xyzw).xyzw;
    r12.x = ((r20.xxxx) + (r21.xxxx)).x;
    r12.y = (r20.yyyy).x;
    r10.zw = (c_0017.xxxx).zw;
    r10.xy = (r12.xyzw).xy;
    r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
    r10.xy = ((r12.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
    r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
    r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
    r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
    r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
    r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
    r10.w = (1.0/(r11.wwww)).x;
    r1.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
    r12.x = (r20.xxxx).x;
    r12.y = ((r20.yyyy) + (r21.yyyy)).x;
    r10.zw = (c_0017.xxxx).zw;
    r10.xy = (r12.xyzw).xy;
    r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
    r10.xy = ((r12.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
    r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
    r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
    r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
    r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
    r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
    r10.w = (1.0/(r11.wwww)).x;
    r2.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
    r1.xyz = ((r1.xyzw) - (r0.xyzw)).xyz;
    r2.xyz = ((r2.xyzw) - (r0.xyzw)).xyz;
    r3.xyz = (vec4(cross(r1.xyzw.xyz, r2.xyzw.xyz), 0.0)).xyz;
    r3.xyz = (normalize(r3.xyz)).xyz;
    r4.x = (vec4(dot(r3.xyz, r0.xyz))).x;
    r3.xyz = (mix(-r3.xyzw, r3.xyzw, vec4(lessThan(r4.xxxx, vec4(0.0))))).xyz;
    r10.x = ((SsaoParams.yyyy) * (c_0020.xxxx) + (c_0020.yyyy)).x;
    r10.x = (fract(r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (c_0020.zzzz) + (c_0020.wwww)).x;
    r11.x = ((r10.xxxx) * (r10.xxxx)).x;
    r11.y = ((r11.xxxx) * (c_0022.xxxx) + (c_0021.wwww)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.zzzz)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.yyyy)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.xxxx)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0022.yyyy)).x;
    r5.x = ((r11.yyyy) * (r10.xxxx)).x;
    r12.x = ((r20.xxxx) * (c_0018.xxxx)).x;
    r12.x = ((r20.yyyy) * (c_0018.yyyy) + (r12.xxxx)).x;
    r10.x = ((r12.xxxx) * (c_0020.xxxx) + (c_0020.yyyy)).x;
    r10.x = (fract(r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (c_0020.zzzz) + (c_0020.wwww)).x;
    r11.x = ((r10.xxxx) * (r10.xxxx)).x;
    r11.y = ((r11.xxxx) * (c_0022.xxxx) + (c_0021.wwww)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.zzzz)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.yyyy)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.xxxx)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0022.yyyy)).x;
    r13.x = ((r11.yyyy) * (r10.xxxx)).x;
    r13.x = ((r13.xxxx) * (c_0018.zzzz)).x;
    r13.x = (fract(r13.xxxx)).x;
    r13.x = ((r13.xxxx) * (c_0018.wwww)).x;
    r10.x = ((r13.xxxx) * (c_0020.xxxx) + (c_0020.yyyy)).x;
    r10.x = (fract(r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (c_0020.zzzz) + (c_0020.wwww)).x;
    r11.x = ((r10.xxxx) * (r10.xxxx)).x;
    r11.y = ((r11.xxxx) * (c_0022.xxxx) + (c_0021.wwww)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.zzzz)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.yyyy)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.xxxx)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0022.yyyy)).x;
    r6.y = ((r11.yyyy) * (r10.xxxx)).x;
    r13.x = ((r13.xxxx) + (c_0019.yyyy)).x;
    r10.x = ((r13.xxxx) * (c_0020.xxxx) + (c_0020.yyyy)).x;
    r10.x = (fract(r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (c_0020.zzzz) + (c_0020.wwww)).x;
    r11.x = ((r10.xxxx) * (r10.xxxx)).x;
    r11.y = ((r11.xxxx) * (c_0022.xxxx) + (c_0021.wwww)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.zzzz)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.yyyy)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0021.xxxx)).x;
    r11.y = ((r11.xxxx) * (r11.yyyy) + (c_0022.yyyy)).x;
    r6.x = ((r11.yyyy) * (r10.xxxx)).x;
    r7.z = (1.0/(r0.zzzz)).x;
    r7.z = ((r7.zzzz) * (SsaoParams.xxxx)).x;
    r7.z = ((r7.zzzz) * (c_0017.wwww)).x;
    r7.z = ((r7.zzzz) * (c_0019.xxxx)).x;
    r7.x = ((r7.zzzz) * (ProjScale.xxxx)).x;
    r7.y = ((r7.zzzz) * (ProjScale.yyyy)).x;
    r8.x = ((SsaoParams.xxxx) * (SsaoParams.xxxx)).x;
    r8.x = (1.0/(r8.xxxx)).x;
    r9.x = (c_0017.xxxx).x;
    r14.x = ((r6.xxxx) * (c_0023.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0023.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0023.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0023.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0024.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0024.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0024.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0024.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0025.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0025.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0025.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0025.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0026.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0026.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0026.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0026.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0027.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0027.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0027.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0027.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0028.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0028.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0028.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0028.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0029.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0029.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0029.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0029.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r14.x = ((r6.xxxx) * (c_0030.xxxx)).x;
    r14.x = ((-r6.yyyy) * (c_0030.yyyy) + (r14.xxxx)).x;
    r14.y = ((r6.yyyy) * (c_0030.xxxx)).x;
    r14.y = ((r6.xxxx) * (c_0030.yyyy) + (r14.yyyy)).x;
    r14.xy = ((r14.xyzw) * (r7.xyzw)).xy;
    r15.xy = (r20.xyzw).xy;
    r16.x = (c_0017.xxxx).x;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r15.xy = ((r15.xyzw) + (r14.xyzw)).xy;
        r10.zw = (c_0017.xxxx).zw;
        r10.xy = (r15.xyzw).xy;
        r11.xyzw = (textureLod(s_tex0, r10.xy, r10.xyzw.w)).xyzw;
        r10.xy = ((r15.xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
        r10.z = ((r11.xxxx) * (c_0017.yyyy)).x;
        r11.xyzw = ((ProjInv0.xyzw) * (r10.xxxx)).xyzw;
        r11.xyzw = ((ProjInv1.xyzw) * (r10.yyyy) + (r11.xyzw)).xyzw;
        r11.xyzw = ((ProjInv2.xyzw) * (r10.zzzz) + (r11.xyzw)).xyzw;
        r11.xyzw = ((r11.xyzw) + (ProjInv3.xyzw)).xyzw;
        r10.w = (1.0/(r11.wwww)).x;
        r17.xyz = ((r11.xyzw) * (r10.wwww)).xyz;
        r17.xyz = ((r17.xyzw) - (r0.xyzw)).xyz;
        r18.x = (vec4(dot(r17.xyz, r17.xyz))).x;
        r18.y = (max(r18.xxxx, c_0019.zzzz)).x;
        r18.y = (inversesqrt(r18.yyyy)).x;
        r18.z = (vec4(dot(r3.xyz, r17.xyz))).z;
        r18.z = clamp(((r18.zzzz) * (r18.yyyy) + (-r5.xxxx)).x, 0.0, 1.0);
        r18.w = clamp(((-r18.xxxx) * (r8.xxxx) + (c_0017.yyyy)).x, 0.0, 1.0);
        r18.z = ((r18.zzzz) * (r18.wwww)).x;
        r16.x = (max(r16.xxxx, r18.zzzz)).x;
    }

    r9.x = ((r9.xxxx) + (r16.xxxx)).x;
    r9.x = ((r9.xxxx) * (c_0017.zzzz)).x;
    r9.x = (max(r9.xxxx, c_0019.zzzz)).x;
    r9.x = clamp((pow(abs(r9.xxxx), SsaoParams.zzzz)).x, 0.0, 1.0);
    r19.xyz = ((c_0017.yyyy) - (r9.xxxx)).xyz;
    r19.w = (c_0017.yyyy).x;
    fragColor.xyzw = (r19.xyzw).xyzw;
    // Handle alpha testing
    if (gr_fragmentRenderState.discardSettings.x != 0.0) {
       if (gr_fragmentRenderState.discardSettings.x * fragColor.a < gr_fragmentRenderState.discardSettings.y) {
            discard;
       }
    }
    // Handle fragment depth testing
    if (gr_fragmentRenderState.discardSettings.z != 0.0) {
        vec2 depthUV = gl_FragCoord.xy / vec2(textureSize(s_fragmentDepth, 0));        float fragmentCompare = texture(s_fragmentDepth, vec3(depthUV, gl_FragCoord.z));
        if (fragmentCompare == 0.0) {
            discard;
        }
    }
    // Handle fog shading
    if (gr_fragmentRenderState.fogColor.r >= 0.0) {
       fragColor.rgb = mix(gr_fragmentRenderState.fogColor.rgb, fragColor.rgb, clamp(v_fog.x, 0.0, 1.0));
    }
}
