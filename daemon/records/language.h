// The language texts.
#pragma once

// Loads the language file that general_settings chooses (web_f.txt with the
// second-language bit, else web_e.txt) into the segment. A file is checked in
// a scratch copy first and taken in one copy under the lock; a bad file keeps
// the table as it was (console line); a missing file leaves every text empty.
void Load_Text_Table();
