#include "app/QuorvanApp.h"

int main(int argc, char** argv)
{
    CQuorvanApp app(argc, argv);
    return app.Run();
}
