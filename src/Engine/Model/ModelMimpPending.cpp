// Pending: mplay's evaluation (ModelUpdate) until the merge; the least that places the model's graphics model and appends it.
#include "Engine/Model/ModelInt.h"

#include "Engine/Gr/GrTrans.h"

void ModelUpdate (HModel model, float, TArray<HGrModel> * list, u32) {
    CModel * object = ModelFromHandle(model);
    if (!object->m_grModel)
        return;
    float rows[3][4];
    MathMatrixFromAxes(object->m_position, object->m_forward, object->m_up, object->m_scale, rows[0], rows[1], rows[2]);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiplyRows(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    GrModelSetWorldTransform(object->m_grModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    if (list)
        list->Add(object->m_grModel);
}
