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

uniform vec4 BlurParams;

in vec4 v_texcoord0;
in vec4 v_fog;

out vec4 fragColor;
void main () {

    vec4 c_0016 = vec4(-2.247664, -0.444672, 1.339244, 3.000000);
    vec4 c_0017 = vec4(0.147914, 0.487427, 0.328026, 0.036633);

    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);

    r1.x = ((BlurParams.wwww) * (BlurParams.yyyy)).x;
    r1.xyzw = ((r1.xxxx) * (c_0016.xyzw)).xyzw;
    r2.xy = (v_texcoord0.xyzw).xy;
    r2.y = ((v_texcoord0.xyzw) + (r1.xxxx)).y;
    r3.xyzw = (texture(s_tex0, r2.xy)).xyzw;
    r4.xyzw = ((r3.xyzw) * (c_0017.xxxx)).xyzw;
    r2.xy = (v_texcoord0.xyzw).xy;
    r2.y = ((v_texcoord0.xyzw) + (r1.yyyy)).y;
    r3.xyzw = (texture(s_tex0, r2.xy)).xyzw;
    r4.xyzw = ((r3.xyzw) * (c_0017.yyyy) + (r4.xyzw)).xyzw;
    r2.xy = (v_texcoord0.xyzw).xy;
    r2.y = ((v_texcoord0.xyzw) + (r1.zzzz)).y;
    r3.xyzw = (texture(s_tex0, r2.xy)).xyzw;
    r4.xyzw = ((r3.xyzw) * (c_0017.zzzz) + (r4.xyzw)).xyzw;
    r2.xy = (v_texcoord0.xyzw).xy;
    r2.y = ((v_texcoord0.xyzw) + (r1.wwww)).y;
    r3.xyzw = (texture(s_tex0, r2.xy)).xyzw;
    r4.xyzw = ((r3.xyzw) * (c_0017.wwww) + (r4.xyzw)).xyzw;
    fragColor.xyzw = (r4.xyzw).xyzw;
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
