#include "host/wait_for_key.h"

#include "platform/crt.h"
#include "stream/console.h"

namespace quon {

int waitForKey() {
    con_out << endl; // ends a line left open by the progress display
    con_out << "press any key to exit" << endl;
    return _getch();
}

} // namespace quon
