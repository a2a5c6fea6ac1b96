// An object that needs a constructor run before main, linked with the firmware's start-up code
// and linker script: the link must fail, since nothing would run that constructor.
volatile int source = 3;
int copied = source;  // reading a volatile is never done at compile time

int main() { return copied; }
