#pragma once
// MorvelDecorate: the skinned controls of the broker family.
#include "CMorvelButton.h"
#include "CMorvelDialog.h"
#include "CMorvelGlobal.h"
#include "CMorvelListCtrl.h"
#include "CMorvelMemDC.h"
#include "ColorRef.h"
#include "GdiRect.h"
#include "MorvelMessage.h"
