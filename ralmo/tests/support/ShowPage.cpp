/*
 * Selects the subject only after both refreshes, because the node it looks for may not exist
 * before them.
 */
#include "ShowPage.h"

#include "FormSetupMain.h"
#include "FrameTreeSystemView.h"

void ShowPage(TSetupMainForm& main, const std::string& subjectID, const std::string& frameName)
{
    main.show();
    main.MTreeSystemView1->Refresh();
    main.MTreeSystemView1->Refresh();
    main.SelectSubject(subjectID, frameName);
}
