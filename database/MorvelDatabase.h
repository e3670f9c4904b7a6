#pragma once
// The MorvelDatabase library: database connections, recordsets, commands and parameters.
#include "CADORecordBinding.h"
#include "CMorvelCommand.h"
#include "CMorvelDatabase.h"
#include "CMorvelFieldInfo.h"
#include "CMorvelParameter.h"
#include "CMorvelRecordset.h"
#include "ST_PreparedParam.h"
