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
uniform sampler2D s_tex1;

uniform vec4 PostProcSaturation;
uniform vec4 PostProcTintColor;
uniform vec4 PostProcTintColorComp;
uniform vec4 BloomAmount;

in vec4 v_texcoord0;
in vec4 v_texcoord1;
in vec4 v_fog;

out vec4 fragColor;
void main () {

    vec4 c_0016 = vec4(1.000000, 1.000000, 1.000000, 1.000000);
    vec4 c_0017 = vec4(0.212500, 0.715400, 0.072100, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);

    r0.xyzw = (texture(s_tex0, v_texcoord0.xy)).xyzw;
    r1.xyzw = (texture(s_tex1, v_texcoord1.xy)).xyzw;
    r2.xyzw = (vec4(dot(r0.xyz, c_0017.xyz))).xyzw;
    r3.xyzw = (mix(r2.xyzw, r0.xyzw, PostProcSaturation.xyzw)).xyzw;
    r4.xyzw = ((r3.xyzw) * (PostProcTintColor.xyzw)).xyzw;
    r5.xyzw = ((c_0016.xyzw) - (r3.xyzw)).xyzw;
    r5.xyzw = ((r5.xyzw) * (PostProcTintColorComp.xyzw)).xyzw;
    r5.xyzw = ((c_0016.xyzw) - (r5.xyzw)).xyzw;
    r2.xyzw = ((r2.xyzw) * (r2.xyzw)).xyzw;
    r6.xyzw = (mix(r4.xyzw, r5.xyzw, r2.xyzw)).xyzw;
    r7.xyzw = (mix(r3.xyzw, r6.xyzw, PostProcTintColor.wwww)).xyzw;
    fragColor.xyzw = ((r1.xyzw) * (BloomAmount.xyzw) + (r7.xyzw)).xyzw;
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
