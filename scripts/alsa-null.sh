# alsa-null.sh: Wine's DirectSound into ALSA's null device, for the scripts that source this one.

# alsa_null <folder for the configuration file>: Wine's DirectSound plays
# through ALSA, and without a working ALSA device DirectSoundCreate8 fails;
# the null device needs no sound card and never sounds on the speakers. The
# system's own configuration is read first, the user's is left alone. False
# when the system has no ALSA configuration to start from.
alsa_null() {
    alsa_conf=/usr/share/alsa/alsa.conf
    if [ ! -f "$alsa_conf" ]; then
        alsa_conf=$(find /usr/share /etc -name alsa.conf -type f 2>/dev/null | head -n 1)
    fi
    [ -n "$alsa_conf" ] || return 1
    printf 'pcm.!default { type null }\n' >"$1/alsa-null.conf"
    export ALSA_CONFIG_PATH="$alsa_conf:$1/alsa-null.conf"
}
