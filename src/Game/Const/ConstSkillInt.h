// ConstSkillInt: the skill table's own declarations: the game data its generated source holds.
#pragma once

#include "Game/Const/ConstSkill.h"

// From the generated source (ConstSkillData.cpp).
extern const ConstSkill g_constSkills[SKILLS];
