// FuzzSeeds: what the seed writer's files share.
#pragma once

#include <stddef.h>
#include <initializer_list>
#include <string>

// Writes corpus/<target>/<name>.
void WriteSeed (const char * target, const char * name, const void * data, size_t bytes);

// Appends a record of four head bytes and two little-endian words, the
// layout of the targets that read records of twelve bytes.
inline void AppendRecord12 (std::string * out, unsigned char a0, unsigned char a1, unsigned char a2, unsigned char a3,
                            unsigned wordA, unsigned wordB) {
    const unsigned char head[4] = { a0, a1, a2, a3 };
    out->append((const char *)head, 4);
    for (unsigned word : { wordA, wordB }) {
        for (unsigned i = 0; i < 4; ++i)
            *out += (char)(word >> (8 * i));
    }
}

// A profile seed: the file ProfileSave wrote of the values given as
// section, key, index, value, through the seam's in-memory disk.
struct ProfileValue {
    const wchar_t * section;
    const wchar_t * key;
    unsigned        index;
    const wchar_t * value;
};
void ProfileSeedFor (const char * target, const char * name, const ProfileValue * values, unsigned count);

// The seeds of the connection, text, option, image-check, sorting and reply targets.
void MoreSeeds ();

// The seeds of the fix-up pass.
void FixupSeeds ();

// The seeds of the coded-string target.
void TextCodedSeeds ();

// The seeds of the text cache's targets: string files, and decoding over one.
void TextCacheSeeds ();

// The seeds of the model targets: effects tables, collision data and model files.
void ModelSeeds ();

// The seeds of the form file target.
void FormSeeds ();

// The seeds of the markup walker's target.
void MarkupSeeds ();

// The seeds of the map file's load and bloat targets and of its small-chunk target.
void MapSeeds ();
// The seeds of the path data targets: the obstacle grid section.
void PathSeeds ();
void PathBloatSeeds ();
void PathBuildSeeds ();
// The seeds of the model expander's target.
void ModelBloatSeeds ();

// The seeds of the model header and skeleton chunk target.
void ModelChunkSeeds ();
// The seeds of the model loader's target.
void ModelLoadSeeds ();
void MdlCombineSeeds ();

// The seeds of the agent message target.
void AgentSeeds ();
void CharSeeds ();
// The seeds of the communication client's message target.
void CommSeeds ();
// The seeds of the character pool set target.
void CharPoolSeeds ();
// The seeds of the score history target.
void CharScoreSeeds ();
// The seeds of the explored-map target.
void CharMapSeeds ();
// The seeds of the attribute target.
void CharAttribSeeds ();
// The seeds of the agent-event target.
void CharEventSeeds ();
// The seeds of the buff and hero target.
void CharHeroSeeds ();
// The seeds of the character client's receive target.
void CharRecvSeeds ();
// The seeds of the item-name target.
void ItemNameSeeds ();
// The seeds of the item inventory target.
void ItemSeeds ();
// The seeds of the map manifest and mission record target.
void ManifestSeeds ();
// The seeds of the item message target.
void ItemMsgSeeds ();
// The seeds of the party message target.
void PartyMsgSeeds ();
// The seeds of the guild message target.
void GuildMsgSeeds ();
// The seeds of the trade message target.
void TradeMsgSeeds ();
// The seeds of the account message target.
void AccountCliMsgSeeds ();

// The seeds of the cube-map and occluder chunk targets.
void CubeOccSeeds ();
void SightSeeds ();
void TerrainSeeds ();
// The seeds of the tile texture file target.
void TerrainTileSeeds ();

// The seeds of the environment chunk target.
void EnvSeeds ();

// The seeds of the shore and map sound chunk targets.
void ShoreSoundSeeds ();
// The seeds of the sound engine's category and room-effect file target.
void SoundSeeds ();
void SndScriptSeeds ();
// The seeds of the props chunk's import and bloat targets.
void ZonesSeeds ();
void PropsSeeds ();

// The seeds of the MP3 decoder's target.
void Mp3Seeds ();

// The seeds of the drivers' targets: the animation files, the model loader,
// the cameras and the map's download expansion.
void DriverSeeds ();

// The seeds of the friend list's notification target and of the character
// client's coded-text target.
void FriendSeeds ();
void CharTextSeeds ();

// The seeds of the chat filter's target.
void ChatFilterSeeds ();
// The seeds of the chat log's notification target.
void ChatNoticeSeeds ();
// The seeds of the composite data file target.
void CompositeDataSeeds ();
// The seeds of the template code target.
void AccountTemplateSeeds ();
