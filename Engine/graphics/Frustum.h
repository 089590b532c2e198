// The six planes of a view frustum from the view x projection matrix of a
// camera, normals pointing inwards, in the order the culling walks them:
// bottom, top, right, left, near side, far. The near-side plane lies where
// clip-space z = -w, a little behind the camera's near plane, so nothing in
// view is ever culled by it.
#pragma once
#include "Platform/math.h"

void ComputeFrustumPlanes(const Mat4 &viewProjection, Plane planes[6]);
