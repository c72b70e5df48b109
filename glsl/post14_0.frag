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

uniform vec4 TransferAmount;

in vec4 v_texcoord0;
in vec4 v_fog;

out vec4 fragColor;
void main () {

    vec4 c_0016 = vec4(0.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);

    r0.xyzw = (texture(s_tex0, v_texcoord0.xy)).xyzw;
    r1.w = ((-r0.xxxx) * (TransferAmount.xyzw) + (c_0016.yyyy)).w;
    r1.xyz = (c_0016.xxxx).xyz;
    fragColor.xyzw = (r1.xyzw).xyzw;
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
