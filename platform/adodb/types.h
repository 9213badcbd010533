/*
 * Plain enumerations carry ADO's own numbers, so a value a routine passes as a bare integer
 * compares directly with these names; the cursor, lock and option kinds use -1 for "unspecified".
 */
#pragma once
// ADO's enumerations, with ADO's values, as the system's routines pass them.
namespace adodb {

enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };

enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum ConnectModeEnum { adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3 };

enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };

constexpr long adOptionUnspecified = -1;

// The codes are sparse, not a range: describeType in pg_types.h reports columns with codes from
// this list, such as 131 for numeric and 202 for a type it does not know.
enum DataTypeEnum {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

}  // namespace adodb
