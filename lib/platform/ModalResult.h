#pragma once
// The class library's modal results, which callers of our dialogs compare with.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
