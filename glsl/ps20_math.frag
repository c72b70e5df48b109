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
uniform highp sampler3D s_tex1;

in vec4 v_texcoord0;
in vec4 v_output0;
in vec4 v_fog;

out vec4 fragColor;
void main () {

    vec4 c_0007 = vec4(1.000000, 0.000000, 1.000000, 1.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    r0.xyzw = (texture(s_tex0, v_texcoord0.xy)).xyzw;
    r1.xyzw = (texture(s_tex1, v_texcoord0.xyz)).xyzw;
    r2.x = (vec4(dot(r0.xy, r1.xy)) + c_0007.wwww).x;
    r3.xyzw = (mix(r0.xyzw, r1.xyzw, vec4(lessThan(-r2.xxxx, vec4(0.0))))).xyzw;
    r3.xyzw = (mix(c_0007.xyzw, r3.xyzw, v_output0.wwww)).xyzw;

    if (any(lessThan(r1.xyz, vec3(0.0)))) {
        discard;
    }
    r4.x = (1.0/(c_0007.wwww)).x;
    r4.xy = (vec4(cos((r4.xxxx).x), sin((r4.xxxx).x), 0.0, 0.0)).xy;
    r5.xyzw = (dFdx(r3.xyzw)).xyzw;
    r6.xyzw = (dFdy(-(r3.xyzw))).xyzw;
    r3.xyzw = ((r5.xyzw) + (r6.xyzw)).xyzw;
    fragColor.xyzw = clamp((r3.xyzw).xyzw, 0.0, 1.0);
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
