// Pending: mplay's evaluation (ModelUpdate) until the merge; the least that appends the model's graphics model.
#include "Engine/Model/ModelInt.h"

void ModelUpdate (HModel model, float, TArray<HGrModel> * list, u32) {
    CModel * object = ModelFromHandle(model);
    if (list && object->m_grModel)
        list->Add(object->m_grModel);
}
