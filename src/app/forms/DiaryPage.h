#pragma once
// Puts the 记事 page (organizer::TLogInfoPage) behind the side-bar entry "记事" (LogInfoAction)
// of the 基础资料 page. A move in the diary's search results reaches the page through the main
// window's message 1130; leaving the 基础资料 page hides the search results.

namespace tavenor::store {
class ChangeHub;
}

namespace tavenor::app {

class TDM;
class TfrmMain;

void installDiaryPage(TfrmMain& window, TDM& dm, store::ChangeHub& hub);

} // namespace tavenor::app
