// Dumps the GLSL programs three.js's WebGL 2 renderer hands to the driver.
//
// Each ShaderLib entry (and the post-processing shaders of examples/jsm/shaders)
// goes through three's own WebGLPrograms.getParameters + WebGLProgram, with a
// stand-in GL context that records what glShaderSource receives. So the text is
// exactly three's: #version 300 es, the GLSL 3 compatibility defines, precision
// statements, the material's defines, the built-in uniforms/attributes, and the
// chunks resolved by three's own #include <chunk> resolver, lights and clipping
// planes substituted and loops unrolled.
//
// Output: one JSON line per program on stdout:
//   {"name": "three/<entry>/<scene>", "stages": [["vertex", text], ["fragment", text]]}
//
// usage: node dump_three.mjs > three.jsonl
//        node dump_three.mjs --point-lights N > lights.jsonl
// The second form dumps only the physical material lit by N point lights: on its own, and with
// every extra lobe it has (clearcoat, sheen, iridescence, transmission, anisotropy, dispersion).

import * as THREE from 'three/src/Three.js';
import { WebGLPrograms } from 'three/src/renderers/webgl/WebGLPrograms.js';
import { ShaderLib } from 'three/src/renderers/shaders/ShaderLib.js';
import * as vsm from 'three/src/renderers/shaders/ShaderLib/vsm.glsl.js';
import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

// ---- stand-in renderer: only what WebGLPrograms / WebGLProgram read ----

let captured = [];
const gl = {
	VERTEX_SHADER: 0x8B31,
	FRAGMENT_SHADER: 0x8B30,
	createProgram: () => ( {} ),
	createShader: ( type ) => ( { type } ),
	shaderSource: ( sh, src ) => { captured.push( [ sh.type === 0x8B31 ? 'vertex' : 'fragment', src ] ); },
	compileShader: () => {},
	attachShader: () => {},
	bindAttribLocation: () => {},
	linkProgram: () => {},
	deleteShader: () => {},
	getProgramParameter: () => true,
};

function makeRenderer( scene ) {

	return {
		getContext: () => gl,
		getRenderTarget: () => null,
		state: { buffers: { depth: { getReversed: () => scene.reversedDepth === true } } },
		toneMapping: scene.toneMapping ?? THREE.NoToneMapping,
		outputColorSpace: THREE.SRGBColorSpace,
		shadowMap: { enabled: scene.shadows === true, type: scene.shadowType ?? THREE.PCFShadowMap },
		debug: { checkShaderErrors: false },
	};

}

function pmremTexture() {

	const t = new THREE.Texture();
	t.mapping = THREE.CubeUVReflectionMapping;
	t.isPMREMTexture = true;
	t.mipmaps = [];
	for ( let lod = 0; lod <= 8; lod ++ ) t.mipmaps.push( { width: 256 >> lod, height: 256 >> lod } );
	return t;

}

function lightsState( n, shadows ) {

	const a = ( k ) => new Array( k ).fill( {} );
	return {
		sun: a( n.sun ?? 0 ), directional: a( n.dir ?? 0 ), point: a( n.point ?? 0 ), spot: a( n.spot ?? 0 ),
		spotLightMap: a( n.spotMap ?? 0 ), rectArea: a( n.rect ?? 0 ), hemi: a( n.hemi ?? 0 ),
		sunShadowMap: a( shadows ? ( n.sun ?? 0 ) : 0 ),
		directionalShadowMap: a( shadows ? ( n.dir ?? 0 ) : 0 ),
		pointShadowMap: a( shadows ? ( n.point ?? 0 ) : 0 ),
		spotShadowMap: a( shadows ? ( n.spot ?? 0 ) : 0 ),
		numSpotLightShadowsWithMaps: shadows ? Math.min( n.spot ?? 0, n.spotMap ?? 0 ) : 0,
		numLightProbes: n.probes ?? 0,
	};

}

// ---- scenes: what the renderer knows besides the material ----

const SCENES = {
	// a plain lit scene, the renderer's defaults
	plain: { lights: { dir: 1, point: 1, spot: 1, hemi: 1 } },
	unlit: { lights: {} },
	// everything switched on that a real scene can switch on at once
	full: {
		lights: { sun: 1, dir: 2, point: 2, spot: 2, spotMap: 1, rect: 1, hemi: 1, probes: 1 },
		shadows: true, shadowType: THREE.PCFShadowMap, fog: 'linear', toneMapping: THREE.ACESFilmicToneMapping,
		clipping: { numPlanes: 2, numIntersection: 1 }, logDepth: true, maps: true, skinning: true, morph: true,
		instancing: true, vertexColors: true, env: 'pmrem', extras: true, doubleSided: true,
	},
	vsm: {
		lights: { dir: 1, spot: 1, point: 1 }, shadows: true, shadowType: THREE.VSMShadowMap, fog: 'exp2',
		toneMapping: THREE.AgXToneMapping, reversedDepth: true, env: 'cube', flat: true, alphaHash: true,
	},
};

// Material for a ShaderLib entry; entries no material type maps to are used
// through a ShaderMaterial, as WebGLBackground does.
function materialFor( entry ) {

	switch ( entry ) {

		case 'basic': return new THREE.MeshBasicMaterial();
		case 'lambert': return new THREE.MeshLambertMaterial();
		case 'phong': return new THREE.MeshPhongMaterial();
		case 'physical': return new THREE.MeshPhysicalMaterial();
		case 'toon': return new THREE.MeshToonMaterial();
		case 'matcap': return new THREE.MeshMatcapMaterial();
		case 'points': return new THREE.PointsMaterial();
		case 'dashed': return new THREE.LineDashedMaterial();
		case 'depth': return new THREE.MeshDepthMaterial( { depthPacking: THREE.RGBADepthPacking } );
		case 'distance': return new THREE.MeshDistanceMaterial();
		case 'normal': return new THREE.MeshNormalMaterial();
		case 'sprite': return new THREE.SpriteMaterial();
		case 'shadow': return new THREE.ShadowMaterial();
		case 'standard': {

			// ShaderLib.standard is what MeshStandardMaterial draws with
			const m = new THREE.MeshStandardMaterial();
			return m;

		}

		default: {

			const lib = ShaderLib[ entry ];
			return new THREE.ShaderMaterial( {
				name: entry, uniforms: THREE.UniformsUtils.clone( lib.uniforms ),
				vertexShader: lib.vertexShader, fragmentShader: lib.fragmentShader,
				side: entry === 'background' ? THREE.FrontSide : THREE.BackSide, depthTest: false, depthWrite: false, fog: false,
			} );

		}

	}

}

function tex() {

	return new THREE.Texture();

}

// Switches on what the material has slots for.
function dressMaterial( m, scene ) {

	if ( scene.maps ) {

		for ( const slot of [ 'map', 'aoMap', 'lightMap', 'bumpMap', 'normalMap', 'displacementMap', 'emissiveMap',
			'metalnessMap', 'roughnessMap', 'alphaMap', 'specularMap', 'gradientMap', 'matcap',
			'clearcoatMap', 'clearcoatNormalMap', 'clearcoatRoughnessMap', 'iridescenceMap', 'iridescenceThicknessMap',
			'sheenColorMap', 'sheenRoughnessMap', 'specularColorMap', 'specularIntensityMap', 'transmissionMap',
			'thicknessMap', 'anisotropyMap' ] ) {

			if ( slot in m ) m[ slot ] = tex();

		}

		if ( m.lightMap ) m.lightMap.channel = 1;
		if ( m.aoMap ) m.aoMap.channel = 1;
		if ( 'alphaTest' in m ) m.alphaTest = 0.5;

	}

	if ( scene.extras && m.isMeshPhysicalMaterial ) {

		Object.assign( m, { clearcoat: 1, sheen: 1, iridescence: 1, transmission: 1, anisotropy: 1, dispersion: 1, diffuseRoughness: 0.5 } );

	}

	if ( scene.vertexColors && 'vertexColors' in m && ! m.isShaderMaterial ) m.vertexColors = true;
	if ( scene.flat && 'flatShading' in m ) m.flatShading = true;
	if ( scene.alphaHash && ! m.isShaderMaterial ) m.alphaHash = true;
	if ( scene.doubleSided && ! m.isShaderMaterial ) m.side = THREE.DoubleSide;
	if ( m.name === 'backgroundCube' ) {

		// WebGLBackground's box material answers envMap with its uniform's texture
		const t = scene.env === 'pmrem' ? pmremTexture() : new THREE.CubeTexture();
		if ( ! t.isPMREMTexture ) t.mapping = THREE.CubeReflectionMapping;
		Object.defineProperty( m, 'envMap', { get: () => t } );
		return m;

	}

	if ( scene.env && 'envMap' in m ) {

		if ( scene.env === 'cube' ) {

			const t = new THREE.CubeTexture();
			t.mapping = THREE.CubeReflectionMapping;
			m.envMap = t;

		} else {

			m.envMap = pmremTexture();

		}

	}

	return m;

}

function objectFor( entry, scene ) {

	const g = new THREE.BufferGeometry();
	g.setAttribute( 'position', new THREE.BufferAttribute( new Float32Array( 9 ), 3 ) );
	g.setAttribute( 'normal', new THREE.BufferAttribute( new Float32Array( 9 ), 3 ) );
	g.setAttribute( 'uv', new THREE.BufferAttribute( new Float32Array( 6 ), 2 ) );
	if ( scene.maps ) g.setAttribute( 'tangent', new THREE.BufferAttribute( new Float32Array( 12 ), 4 ) );
	if ( scene.vertexColors ) g.setAttribute( 'color', new THREE.BufferAttribute( new Float32Array( 12 ), 4 ) );
	if ( scene.morph ) {

		g.morphAttributes.position = [ new THREE.BufferAttribute( new Float32Array( 9 ), 3 ), new THREE.BufferAttribute( new Float32Array( 9 ), 3 ) ];
		g.morphAttributes.normal = [ new THREE.BufferAttribute( new Float32Array( 9 ), 3 ), new THREE.BufferAttribute( new Float32Array( 9 ), 3 ) ];
		g.morphAttributes.color = [ new THREE.BufferAttribute( new Float32Array( 12 ), 4 ), new THREE.BufferAttribute( new Float32Array( 12 ), 4 ) ];

	}

	const obj = { geometry: g };
	if ( entry === 'points' ) obj.isPoints = true;
	if ( scene.skinning && entry !== 'points' && entry !== 'sprite' && entry !== 'dashed' ) obj.isSkinnedMesh = true;
	if ( scene.instancing && entry !== 'points' && entry !== 'sprite' && entry !== 'dashed' ) {

		obj.isInstancedMesh = true;
		obj.instanceColor = {};
		obj.morphTexture = scene.morph ? {} : null;

	}

	return obj;

}

function buildProgram( material, scene, object ) {

	const renderer = makeRenderer( scene );
	const environments = { get: ( t ) => t ?? null };
	const capabilities = { precision: 'highp', logarithmicDepthBuffer: scene.logDepth === true, getMaxPrecision: ( p ) => p };
	const extensions = { has: () => false };
	const clipping = scene.clipping ?? { numPlanes: 0, numIntersection: 0 };
	const programs = new WebGLPrograms( renderer, environments, extensions, capabilities, {}, clipping );
	const s = new THREE.Scene();
	if ( scene.fog === 'linear' ) s.fog = new THREE.Fog( 0xffffff, 1, 100 );
	if ( scene.fog === 'exp2' ) s.fog = new THREE.FogExp2( 0xffffff, 0.01 );
	const lights = lightsState( scene.lights, scene.shadows === true );
	const shadows = scene.shadows ? [ {} ] : [];
	const parameters = programs.getParameters( material, lights, shadows, s, object, [] );
	const key = programs.getProgramCacheKey( parameters );
	captured = [];
	programs.acquireProgram( parameters, key );
	return captured;

}

function emit( name, stages ) {

	process.stdout.write( JSON.stringify( { name, stages } ) + '\n' );

}

const pointLightsAt = process.argv.indexOf( '--point-lights' );
const pointLights = pointLightsAt >= 0 ? Number( process.argv[ pointLightsAt + 1 ] ) : 0;
if ( pointLightsAt >= 0 && ! ( Number.isInteger( pointLights ) && pointLights > 0 ) ) throw new Error( '--point-lights needs a count' );

if ( pointLights > 0 ) {

	const scene = { lights: { point: pointLights } };
	for ( const [ variant, extras ] of [ [ 'plain', false ], [ 'extras', true ] ] ) {

		const m = dressMaterial( materialFor( 'physical' ), { ...scene, extras } );
		emit( `three/lights/physical/${variant}/point${pointLights}`, buildProgram( m, scene, objectFor( 'physical', scene ) ) );

	}

} else {

	for ( const entry of Object.keys( ShaderLib ) ) {

		for ( const [ sceneName, scene ] of Object.entries( SCENES ) ) {

			const m = dressMaterial( materialFor( entry ), scene );
			emit( `three/ShaderLib/${entry}/${sceneName}`, buildProgram( m, scene, objectFor( entry, scene ) ) );

		}

	}

	// The shadow map's VSM blur passes.
	for ( const horizontal of [ false, true ] ) {

		const m = new THREE.ShaderMaterial( { defines: { VSM_SAMPLES: 8 }, uniforms: {}, vertexShader: vsm.vertex, fragmentShader: vsm.fragment } );
		if ( horizontal ) m.defines.HORIZONTAL_PASS = 1;
		emit( `three/ShaderLib/vsm/${horizontal ? 'horizontal' : 'vertical'}`, buildProgram( m, SCENES.unlit, objectFor( 'vsm', SCENES.unlit ) ) );

	}

	// examples/jsm/shaders: post-processing passes, drawn through ShaderMaterial,
	// except where the pass that uses a shader does otherwise.
	const EXAMPLE_USE = {
		// OutputPass draws with a RawShaderMaterial and sets these for an sRGB
		// canvas with ACES tone mapping
		'OutputShader/OutputShader': { raw: true, defines: { SRGB_TRANSFER: '', ACES_FILMIC_TONE_MAPPING: '' } },
		// "Requires #define RINGS and SAMPLES integers"; values of the dof2 example
		'BokehShader2/BokehShader': { defines: { RINGS: 3, SAMPLES: 4 } },
	};

	const shaderDir = join( dirname( fileURLToPath( import.meta.resolve( 'three/src/Three.js' ) ) ), '..', 'examples', 'jsm', 'shaders' );
	for ( const file of readdirSync( shaderDir ).sort() ) {

		if ( ! file.endsWith( '.js' ) ) continue;
		const mod = await import( join( shaderDir, file ) );
		for ( const [ exportName, def ] of Object.entries( mod ) ) {

			if ( ! def || typeof def.vertexShader !== 'string' || typeof def.fragmentShader !== 'string' ) continue;
			const use = EXAMPLE_USE[ `${file.replace( /\.js$/, '' )}/${exportName}` ] ?? {};
			const Material = use.raw ? THREE.RawShaderMaterial : THREE.ShaderMaterial;
			const m = new Material( {
				name: def.name ?? exportName, defines: Object.assign( {}, def.defines, use.defines ), uniforms: THREE.UniformsUtils.clone( def.uniforms ?? {} ),
				vertexShader: def.vertexShader, fragmentShader: def.fragmentShader,
			} );
			emit( `three/examples/${file.replace( /\.js$/, '' )}/${exportName}`, buildProgram( m, SCENES.unlit, objectFor( 'post', SCENES.unlit ) ) );

		}

	}

}
