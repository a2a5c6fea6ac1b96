import sigrokdecode as srd

class Decoder(srd.Decoder):
    api_version = 3
    id = 'korvex_broken'
    name = 'Broken'
    longname = 'Korvex test decoder that does not load'
    desc = 'Lacks reset(), so the library refuses it.'
    license = 'gplv2+'
    inputs = ['logic']
    outputs = []
    tags = ['Debug/trace']
    channels = (
        {'id': 'data', 'name': 'Data', 'desc': 'Data line'},
    )
    annotations = (
        ('edge', 'Rising edge'),
    )

    def start(self):
        pass

    def decode(self):
        while True:
            self.wait({0: 'r'})
