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

uniform vec4 ScreenDimsInv;
uniform vec4 ScreenViewport;

in vec4 v_texcoord0;
in vec4 v_fog;

out vec4 fragColor;
void main () {

    vec4 c_0016 = vec4(1.000000, 1.000000, 0.500000, 0.250000);
    vec4 c_0017 = vec4(0.250000, 0.125000, 0.062500, 0.000000);
    vec4 c_0018 = vec4(0.299000, 0.587000, 0.114000, 0.000000);
    vec4 c_0019 = vec4(-1.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);

    r0.xy = ((ScreenDimsInv.xyzw) * (c_0016.zzzz)).xy;
    r5.xy = ((ScreenViewport.xyzw) + (r0.xyzw)).xy;
    r5.zw = ((ScreenViewport.xyzw) - (r0.xyxy)).zw;
    r0.xy = ((ScreenDimsInv.xyzw) * (c_0016.wwww)).xy;
    r6.xy = ((v_texcoord0.xyzw) + (r0.xyzw)).xy;
    r7.xy = ((ScreenDimsInv.xyzw) * (c_0016.xxxx)).xy;
    r7.zw = ((ScreenDimsInv.xyxy) * (c_0016.yyyy)).zw;
    r1.x = (c_0019.zzzz).x;
    r1.y = (c_0019.zzzz).x;
    r1.xy = ((r1.xyzw) * (r7.xyxy) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.xxxx)).xyzw;
    r1.x = (c_0019.xxxx).x;
    r1.y = (c_0019.zzzz).x;
    r1.xy = ((r1.xyzw) * (r7.xyxy) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.yyyy) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.yyyy).x;
    r1.y = (c_0019.zzzz).x;
    r1.xy = ((r1.xyzw) * (r7.xyxy) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.yyyy) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.zzzz).x;
    r1.y = (c_0019.xxxx).x;
    r1.xy = ((r1.xyzw) * (r7.xyxy) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.yyyy) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.zzzz).x;
    r1.y = (c_0019.yyyy).x;
    r1.xy = ((r1.xyzw) * (r7.xyxy) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.yyyy) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.xxxx).x;
    r1.y = (c_0019.xxxx).x;
    r1.xy = ((r1.xyzw) * (r7.zwzw) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.zzzz) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.yyyy).x;
    r1.y = (c_0019.xxxx).x;
    r1.xy = ((r1.xyzw) * (r7.zwzw) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.zzzz) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.xxxx).x;
    r1.y = (c_0019.yyyy).x;
    r1.xy = ((r1.xyzw) * (r7.zwzw) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.zzzz) + (r3.xyzw)).xyzw;
    r1.x = (c_0019.yyyy).x;
    r1.y = (c_0019.yyyy).x;
    r1.xy = ((r1.xyzw) * (r7.zwzw) + (r6.xyzw)).xy;
    r1.xy = (max(r1.xyzw, r5.xyzw)).xy;
    r1.xy = (min(r1.xyzw, r5.zwzw)).xy;
    r2.xyzw = (texture(s_tex0, r1.xy)).xyzw;
    r3.xyzw = ((r2.xyzw) * (c_0017.zzzz) + (r3.xyzw)).xyzw;
    fragColor.xyzw = (r3.xyzw).xyzw;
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
