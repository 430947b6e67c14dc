// The toolkit's own connection to the window system sends its requests when its
// event loop flushes them. Before the editor asks for the input focus itself,
// everything the toolkit asked for so far (it takes the focus for its window on
// every button press it handles) has to reach the server first, or the older
// request would win. Does nothing where there is no such connection.
#pragma once

void FlushToolkitRequests();
